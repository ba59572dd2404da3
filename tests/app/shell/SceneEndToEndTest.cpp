// The scene as a user reaches it, in the program itself with the default
// dataset: through the body-area selection to the body area's scan and
// structures in 2D and 3D. Screenshots of each scene are saved. Run alone
// like the other tests that click through the X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/shell/RunningProgram.h"
#include "support/FileText.h"
#include "support/Patience.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;
using apptest::SaveScreen;
using apptest::TakeScreenshot;

const std::string kForm = "Doc.BodyAreaSelectionForm";

// Accept, "Male", then the region button.
void ChooseRegion(RunningProgram& program, const std::string& region) {
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kForm + ".ButtonMale")) << program.LogTail();
    ASSERT_TRUE(program.Click(kForm + ".ButtonMale")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kForm + "." + region)) << program.LogTail();
    ASSERT_TRUE(program.Click(kForm + "." + region)) << program.LogTail();
}

// The scan loaded, and a few frames drawn with it.
void WaitForScene(RunningProgram& program) {
    EXPECT_TRUE(program.WaitFor("Loading Typical Elements")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("Uploaded Series Sucessfullly")) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(3)));
}

// Shift+Escape, then "Yes".
void Quit(RunningProgram& program) {
    program.Keys("shift+Escape");
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_YES")) << program.LogTail();
    program.WaitForExit();
}

// The band above the slice, from the window's left edge to the "A" letter
// (excluded), where the slice number is written; on a 1920 x 1080 window the
// slice's top edge lies below it.
struct Band {
    int left = 0, top = 200, right = 640, bottom = 360;
};

int DifferingPixels(const Picture& a, const Picture& b, Band band) {
    int differing = 0;
    for (int y = band.top; y < band.bottom; ++y)
        for (int x = band.left; x < band.right; ++x) {
            const auto p = a.At(x, y), q = b.At(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) ++differing;
        }
    return differing;
}

int LitPixels(const Picture& picture, Band band) {
    int lit = 0;
    for (int y = band.top; y < band.bottom; ++y)
        for (int x = band.left; x < band.right; ++x)
            if (picture.At(x, y).r > 100) ++lit;
    return lit;
}

std::optional<Picture> ScreenAfterKey(RunningProgram& program, const std::string& key) {
    program.Keys(key);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    return TakeScreenshot(program);
}

}  // namespace

TEST(SceneEndToEnd, TheChestShowsItsSeriesStepsItsSlicesAndCachesIt) {
    RunningProgram program("scene-chest", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    ChooseRegion(program, "ButtonChest");
    ASSERT_TRUE(program.Click(kForm + ".ButtonFinish")) << program.LogTail();
    WaitForScene(program);
    EXPECT_TRUE(SaveScreen(program, "end-to-end-scene-chest.png")) << program.LogTail();
    // The cache is written beside the frames after the first one, which do
    // not wait for it; whole once it has its own name (".set").
    const auto cached = [&] {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(program.Folder() / "Images", error))
            if (entry.path().extension() == ".set") return true;
        return false;
    };
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(60));
    while (!cached() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(cached()) << "the series cache written" << program.LogTail();

    // The scene keeps the scan's alignment and lighting, keyed by its
    // content: the body area's load writes them, reset.
    std::vector<std::string> documents;
    if (fs::exists(program.Folder() / "Alignments"))
        for (const fs::directory_entry& entry : fs::directory_iterator(program.Folder() / "Alignments"))
            documents.push_back(entry.path().filename().string());
    std::sort(documents.begin(), documents.end());
    ASSERT_EQ(documents.size(), 2u) << "an alignment and a lighting document" << program.LogTail();
    const std::string key = documents[0].substr(std::string("Alignment.").size());
    EXPECT_EQ(documents[0], "Alignment." + key);
    EXPECT_EQ(documents[1], "Lighting." + key);
    EXPECT_GT(key.size(), std::string(".xml").size());
    const std::string text = testsupport::ReadFileText((program.Folder() / "Alignments" / documents[0]).string());
    EXPECT_EQ(text.rfind("<Template Version=\"1\" Translate=\"0.000000\\0.000000\\0.000000\\1.000000\"", 0), 0u)
        << text;
    EXPECT_NE(text.find("<Thresholds "), std::string::npos) << text;

    // Page Up writes another slice number; Page Down brings back the first.
    const std::optional<Picture> first = TakeScreenshot(program);
    ASSERT_TRUE(first) << program.LogTail();
    EXPECT_GT(LitPixels(*first, Band{}), 20) << "the slice number is written above the slice";
    const std::optional<Picture> up = ScreenAfterKey(program, "Prior");
    ASSERT_TRUE(up) << program.LogTail();
    apptest::SavePng("end-to-end-scene-chest-page-up.png", up->width, up->height, up->pixels);
    EXPECT_GT(DifferingPixels(*first, *up, Band{}), 20) << "Page Up changes the slice number";
    const std::optional<Picture> back = ScreenAfterKey(program, "Next");
    ASSERT_TRUE(back) << program.LogTail();
    EXPECT_EQ(DifferingPixels(*first, *back, Band{}), 0) << "Page Down returns to the first slice";
    Quit(program);

    // Started again, the chest comes from the cache.
    ASSERT_TRUE(program.StartAgain());
    ChooseRegion(program, "ButtonChest");
    ASSERT_TRUE(program.Click(kForm + ".ButtonFinish")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("Loaded the series from a set file")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("Uploaded Series Sucessfullly")) << program.LogTail();
}

namespace {

// The lines of the program's standard error in DCMTK's own console form:
// a level letter, a colon and a blank ("W: ", "E: ", ...).
std::vector<std::string> DicomToolkitLines(const RunningProgram& program) {
    std::vector<std::string> lines;
    std::istringstream text(testsupport::ReadFileText((program.Folder() / "stderr.txt").string()));
    for (std::string line; std::getline(text, line);)
        if (line.size() >= 3 && std::string("FEWIDT").find(line[0]) != std::string::npos && line[1] == ':' &&
            line[2] == ' ')
            lines.push_back(line);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

// The scan folders hold XML documents and pictures beside their images: none
// of them reaches the DICOM parser, and what DCMTK has to say goes to the
// program's log, not to the console.
TEST(SceneEndToEnd, TheChestAndTheHeadAndNeckStartWithoutDicomToolkitLinesOnTheConsole) {
    // The chest uploads a DICOM series, the head and neck its bitmap slices.
    const std::pair<const char*, const char*> regions[] = {{"ButtonChest", "Uploaded Series Sucessfullly"},
                                                           {"ButtonHeadNeck", "Uploaded Body Area Sucessfullly"}};
    for (const auto& [region, uploaded] : regions) {
        RunningProgram program(std::string("scene-console-") + region, {}, std::nullopt,
                               fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
        ChooseRegion(program, region);
        ASSERT_TRUE(program.Click(kForm + ".ButtonFinish")) << program.LogTail();
        EXPECT_TRUE(program.WaitFor("Loading Typical Elements")) << program.LogTail();
        EXPECT_TRUE(program.WaitFor(uploaded)) << program.LogTail();
        std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(3)));
        const std::vector<std::string> lines = DicomToolkitLines(program);
        EXPECT_TRUE(lines.empty()) << region << " printed " << lines.size() << " lines:\n" << Joined(lines);
        Quit(program);
    }
}
