// The scene as a user reaches it, in the program itself with the default
// dataset: through the body-area selection to the body area's scan and
// structures in 2D and 3D. Screenshots of each scene are saved. Run alone
// like the other tests that click through the X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/RunningProgram.h"
#include "support/FileText.h"

namespace {

namespace fs = std::filesystem;
using apptest::RunningProgram;
using apptest::SaveScreen;

const std::string kForm = "Doc.BodyAreaSelectionForm";

// Accept, "Male", then the region button.
void ChooseRegion(RunningProgram& program, const std::string& region) {
    ASSERT_TRUE(program.Ready()) << program.Log();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.Log();
    ASSERT_TRUE(program.WaitForControl(kForm + ".ButtonMale")) << program.Log();
    ASSERT_TRUE(program.Click(kForm + ".ButtonMale")) << program.Log();
    ASSERT_TRUE(program.WaitForControl(kForm + "." + region)) << program.Log();
    ASSERT_TRUE(program.Click(kForm + "." + region)) << program.Log();
}

// The scan loaded, and a few frames drawn with it.
void WaitForScene(RunningProgram& program) {
    EXPECT_TRUE(program.WaitFor("Loading Typical Elements")) << program.Log();
    EXPECT_TRUE(program.WaitFor("Uploaded Series Sucessfullly")) << program.Log();
    std::this_thread::sleep_for(std::chrono::seconds(3));
}

}  // namespace

TEST(SceneEndToEnd, TheChestShowsItsSeriesAndCachesIt) {
    RunningProgram program("scene-chest", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    ChooseRegion(program, "ButtonChest");
    ASSERT_TRUE(program.Click(kForm + ".ButtonFinish")) << program.Log();
    WaitForScene(program);
    EXPECT_TRUE(SaveScreen(program, "end-to-end-scene-chest.png")) << program.Log();
    bool cached = false;
    if (fs::exists(program.Folder() / "Images"))
        cached = !fs::is_empty(program.Folder() / "Images");
    EXPECT_TRUE(cached) << "the series cache written" << program.Log();

    // The scene keeps the scan's alignment and lighting, keyed by its
    // content: the body area's load writes them, reset.
    std::vector<std::string> documents;
    if (fs::exists(program.Folder() / "Alignments"))
        for (const fs::directory_entry& entry : fs::directory_iterator(program.Folder() / "Alignments"))
            documents.push_back(entry.path().filename().string());
    std::sort(documents.begin(), documents.end());
    ASSERT_EQ(documents.size(), 2u) << "an alignment and a lighting document" << program.Log();
    const std::string key = documents[0].substr(std::string("Alignment.").size());
    EXPECT_EQ(documents[0], "Alignment." + key);
    EXPECT_EQ(documents[1], "Lighting." + key);
    EXPECT_GT(key.size(), std::string(".xml").size());
    const std::string text = testsupport::ReadFileText((program.Folder() / "Alignments" / documents[0]).string());
    EXPECT_EQ(text.rfind("<Template Version=\"1\" Translate=\"0.000000\\0.000000\\0.000000\\1.000000\"", 0), 0u)
        << text;
    EXPECT_NE(text.find("<Thresholds "), std::string::npos) << text;
}
