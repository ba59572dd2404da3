// A corrupt series cache met by the program itself, with the default
// dataset: the cache below "Images" of every DICOM body area holds 178 bytes
// whose header claims 2^62 voxels (a count whose float bytes wrap to none).
// Starting the chest refuses the cache with a log line, loads the series
// from its DICOM files, shows the scene and writes the cache again whole;
// the program stays up, and its next start reads the new cache. Run alone
// like the other tests that click through the X server.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/RunningProgram.h"
#include "foundation/codec/Hash.h"
#include "support/FileText.h"
#include "support/VolumeCacheTool.h"

namespace {

namespace fs = std::filesystem;
using apptest::RunningProgram;

const std::string kForm = "Doc.BodyAreaSelectionForm";
const std::string kRefusal =
    "Volume cache: dimensions 1073741824 x 1073741824 x 4 are more voxels than a block holds";

// The program's own cache paths of the dataset's DICOM series, one per body
// area that names its series.
std::vector<fs::path> SeriesCaches(const fs::path& folder) {
    std::vector<fs::path> caches;
    const std::regex uidAttribute("SeriesInstanceUID=\"([^\"]+)\"");
    for (const fs::directory_entry& area : fs::directory_iterator(folder / "Viewer" / "Scans")) {
        const fs::path uidFile = area.path() / "SeriesInstanceUID.xml";
        if (!fs::exists(uidFile)) continue;
        std::smatch match;
        const std::string text = testsupport::ReadFileText(uidFile.string());
        if (std::regex_search(text, match, uidAttribute))
            caches.push_back(folder / "Images" / ("Series." + std::string(Sha1Hex(match[1].str())) + ".set"));
    }
    return caches;
}

// Pixels of the scan's side of the window (left of the forms) that are lit.
int LitScanPixels(const apptest::Picture& picture) {
    int lit = 0;
    for (int y = 100; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x) {
            const testsupport::Rgba p = picture.At(x, y);
            if (p.r + p.g + p.b > 120) ++lit;
        }
    return lit;
}

void StartTheChest(RunningProgram& program) {
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kForm + ".ButtonMale")) << program.LogTail();
    ASSERT_TRUE(program.Click(kForm + ".ButtonMale")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kForm + ".ButtonChest")) << program.LogTail();
    ASSERT_TRUE(program.Click(kForm + ".ButtonChest")) << program.LogTail();
    ASSERT_TRUE(program.Click(kForm + ".ButtonFinish")) << program.LogTail();
}

}  // namespace

TEST(VolumeCacheEndToEnd, CorruptSeriesCacheIsRefusedAndWrittenAgainFromTheDicomFiles) {
    RunningProgram program("volume-cache", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    const std::vector<fs::path> caches = SeriesCaches(program.Folder());
    ASSERT_FALSE(caches.empty()) << "the dataset has a DICOM body area";
    const std::string corrupt = testsupport::ZeroFilledCache(0x40000000, 0x40000000, 4, 178);
    for (const fs::path& cache : caches) {
        fs::create_directories(cache.parent_path());
        std::ofstream(cache, std::ios::binary).write(corrupt.data(), std::streamsize(corrupt.size()));
    }

    StartTheChest(program);
    ASSERT_TRUE(program.WaitFor(kRefusal)) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Uploaded Series Sucessfullly")) << program.LogTail();
    EXPECT_EQ(program.Log().find("Loaded the series from a set file"), std::string::npos) << program.LogTail();
    program.MoveTo(1500, 250);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(4)));
    const std::optional<apptest::Picture> scene = apptest::TakeScreenshot(program);
    ASSERT_TRUE(scene) << "the program answers after the refused cache" << program.LogTail();
    apptest::SavePng("end-to-end-volume-cache-refused.png", scene->width, scene->height, scene->pixels);
    EXPECT_GT(LitScanPixels(*scene), 20000) << "the chest's scan is drawn";

    // The refused cache was replaced by the converted series, whole. It is
    // written beside the frames after the first one, which do not wait for
    // it: up to a minute on a loaded machine.
    const auto replaced = [&] {
        for (const fs::path& cache : caches)
            if (fs::file_size(cache) != corrupt.size()) return true;
        return false;
    };
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(60));
    while (!replaced() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::size_t rewritten = 0;
    for (const fs::path& cache : caches) {
        if (fs::file_size(cache) == corrupt.size()) continue;
        ++rewritten;
        std::map<std::string, std::string> fields = testsupport::HelperRead(cache.string());
        EXPECT_EQ(fields["version"], "1");
        EXPECT_EQ(fields["hash"].size(), 40u);
        EXPECT_EQ(fields["dims"], "256 256 150") << cache;
        EXPECT_EQ(fields["voxels"].size(), std::size_t(256) * 256 * 150 * sizeof(float) * 2) << cache;
        EXPECT_EQ(fields["levels"], "256");
    }
    EXPECT_EQ(rewritten, 1u) << "the chest's cache, and only it";

    program.Keys("shift+Escape");
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_YES")) << program.LogTail();
    const int status = program.WaitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << program.LogTail();

    // Started again, the chest comes from the cache written in its place.
    ASSERT_TRUE(program.StartAgain());
    StartTheChest(program);
    EXPECT_TRUE(program.WaitFor("Loaded the series from a set file")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("Uploaded Series Sucessfullly")) << program.LogTail();
    EXPECT_EQ(program.Log().find("Volume cache: "), std::string::npos) << program.LogTail();
}
