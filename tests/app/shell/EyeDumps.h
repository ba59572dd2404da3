#pragma once
// The headset stand-in's eye dumps as the end-to-end tests read them: binary
// PAM files "eye-<frame>-L.pam" and "-R.pam" in the dump folder.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/RunningProgram.h"
#include "support/Patience.h"

namespace eyedumps {

struct EyePicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // The RGBA of a pixel, rows counted from the top.
    const std::uint8_t* At(int x, int row) const {
        return &rgba[(std::size_t(row) * std::size_t(width) + std::size_t(x)) * 4];
    }
};

inline std::optional<EyePicture> ReadPam(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string line;
    EyePicture picture;
    while (std::getline(file, line) && line != "ENDHDR") {
        if (line.rfind("WIDTH ", 0) == 0) picture.width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT ", 0) == 0) picture.height = std::stoi(line.substr(7));
    }
    if (line != "ENDHDR" || picture.width <= 0 || picture.height <= 0) return std::nullopt;
    picture.rgba.resize(std::size_t(picture.width) * std::size_t(picture.height) * 4);
    file.read(reinterpret_cast<char*>(picture.rgba.data()), std::streamsize(picture.rgba.size()));
    if (!file) return std::nullopt;
    return picture;
}

// Frame numbers of the complete eye pairs in the folder, ascending.
inline std::vector<int> DumpedFrames(const std::filesystem::path& folder) {
    std::vector<int> frames;
    const std::regex name("eye-(\\d+)-L\\.pam");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::smatch match;
        const std::string file = entry.path().filename().string();
        if (std::regex_match(file, match, name) &&
            std::filesystem::exists(folder / ("eye-" + match[1].str() + "-R.pam")))
            frames.push_back(std::stoi(match[1].str()));
    }
    std::sort(frames.begin(), frames.end());
    return frames;
}

// A moment of a headset script (milliseconds from VR_Init) that waits for
// the program: its start and its loading run several times slower in a
// sanitizer build, so such moments stretch as the tests' waits do
// (support/Patience.h). The length of a press or a touch after a moment
// stays as a hand makes it: a menu button held for a stretched time would
// be a long press.
inline int ScriptMoment(int nominalMilliseconds) { return nominalMilliseconds * testsupport::PatienceFactor(); }

// A whole headset script with every moment stretched as ScriptMoment does,
// for a script written with the plain build's moments: a frame takes many
// times longer in a sanitizer build, so a dump due before some steps would
// otherwise be drawn after them. A quick press (released within a second)
// stays as quick, as a hand makes it: a menu button held for a stretched
// time would be a long press. The plain build gets the script as it is.
inline std::string StretchedScript(const std::string& script, int factor = testsupport::PatienceFactor()) {
    if (factor == 1) return script;
    constexpr long kQuickPress = 1000;
    std::istringstream lines(script);
    std::ostringstream out;
    // "device button" -> nominal and stretched moment of its last press.
    std::map<std::string, std::pair<long, long>> pressed;
    const std::set<std::string> timed{"pose", "press", "release", "touch", "untouch", "pad", "connect",
                                      "disconnect", "lost", "found", "quit", "dump"};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string command, rest;
        long at = 0;
        if (!(words >> command) || !timed.count(command) || !(words >> at)) {
            out << line << "\n";
            continue;
        }
        std::getline(words, rest);
        std::istringstream restWords(rest);
        std::string device, button;
        restWords >> device >> button;
        const std::string key = device + " " + button;
        long stretched = at * factor;
        if (command == "press") pressed[key] = {at, stretched};
        if (command == "release" && pressed.count(key) && at - pressed[key].first < kQuickPress)
            stretched = pressed[key].second + (at - pressed[key].first);
        out << command << " " << stretched << rest << "\n";
    }
    return out.str();
}

// Opens the phantom's Chest and waits for the headset's first eye dump,
// which must come after the Chest was open. Check HasFatalFailure after.
inline void StartChestThenFirstDump(apptest::RunningProgram& program) {
    apptest::StartChest(program);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const std::size_t chestAt = program.Log().find("Uploaded Series Sucessfullly");
    // Normally 35-45 s after the Chest opens; once on a loaded machine none
    // came in 120 s, so a miss shows the program's threads as well.
    ASSERT_TRUE(program.WaitFor("VR stand-in: eyes of frame", std::chrono::seconds(120)))
        << program.LogTail() << program.ThreadStacks();
    ASSERT_LT(chestAt, program.Log().find("VR stand-in: eyes of frame")) << "the Chest was open before the first dump";
}

}  // namespace eyedumps
