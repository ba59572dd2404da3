// The image filters as a user meets them in the program: after the default
// dataset's chest, "Volumes" opens the volume list; the scan row's filter
// list offers "Copy", its "Go" opens "Enter Filter Configuration" with the
// scan chosen, and Start adds the copy as a second row of the list.
// Run alone like the other tests that click through the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "app/shell/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;

const std::string kSelection = "Doc.BodyAreaSelectionForm";
const std::string kToolBar = "Doc.SearchForm";

// The first shown control whose path ends with the suffix; "" for none.
std::string PathEndingWith(const RunningProgram& program, const std::string& suffix) {
    std::ifstream in(program.Folder() / "controls.txt");
    std::string line;
    while (std::getline(in, line)) {
        const std::string path = line.substr(0, line.find('\t'));
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return path;
    }
    return "";
}

int CountEndingWith(const RunningProgram& program, const std::string& suffix) {
    std::ifstream in(program.Folder() / "controls.txt");
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        const std::string path = line.substr(0, line.find('\t'));
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            ++count;
    }
    return count;
}

void ReachToolBar(RunningProgram& program) {
    program.MoveTo(960, 0);
    program.MoveTo(961, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

void Screenshot(RunningProgram& program, const char* file) {
    const std::optional<Picture> picture = apptest::TakeScreenshot(program);
    ASSERT_TRUE(picture);
    apptest::SavePng(file, picture->width, picture->height, picture->pixels);
}

}  // namespace

TEST(FilterEndToEnd, GoWithCopyOnTheChestsScanAddsItsCopyToTheVolumeList) {
    RunningProgram program("filter-copy", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    ASSERT_TRUE(program.Ready()) << program.Log();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.Log();
    ASSERT_TRUE(program.WaitFor("Finished SearchForm")) << program.Log();
    ASSERT_TRUE(program.Click(kSelection + ".ButtonMale")) << program.Log();
    ASSERT_TRUE(program.Click(kSelection + ".ButtonChest")) << program.Log();
    ASSERT_TRUE(program.Click(kSelection + ".ButtonFinish")) << program.Log();
    ASSERT_TRUE(program.WaitFor("Uploaded Series Sucessfullly")) << program.Log();
    std::this_thread::sleep_for(std::chrono::seconds(3));

    ReachToolBar(program);
    ASSERT_TRUE(program.Click(kToolBar + ".VolumesButton")) << program.Log();
    ASSERT_TRUE(program.WaitForControl("Doc.VolumeForm")) << program.Log();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string filters = PathEndingWith(program, ".DropDownFilters");
    const std::string go = PathEndingWith(program, ".ButtonDoFilter");
    ASSERT_FALSE(filters.empty()) << "the scan row's filter list is shown";
    ASSERT_FALSE(go.empty());
    EXPECT_EQ(CountEndingWith(program, ".ButtonDoFilter"), 1) << "one scan row";

    // The list opens below the box; "Copy", the first name, is its first line.
    const std::optional<testsupport::ControlRectangle> box = program.Rectangle(filters);
    ASSERT_TRUE(box);
    ASSERT_TRUE(program.Click(filters)) << program.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Screenshot(program, "end-to-end-filter-list.png");
    program.ClickAt(box->left + box->width / 2, box->top + box->height + box->height / 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_TRUE(program.Click(go)) << program.Log();
    ASSERT_TRUE(program.WaitForControl("Doc.FilterName")) << program.Log();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Screenshot(program, "end-to-end-filter-form.png");
    EXPECT_FALSE(PathEndingWith(program, "Copy0.Value").empty()) << "the form shows Copy's Input";

    ASSERT_TRUE(program.Click(PathEndingWith(program, ".ButtonStart"))) << program.Log();
    EXPECT_TRUE(program.WaitForControl("Doc.FilterName", false)) << program.Log();
    // The copy's row joins the list.
    bool secondRow = false;
    for (int i = 0; i < 40 && !secondRow; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        secondRow = CountEndingWith(program, ".ButtonDoFilter") == 2;
    }
    Screenshot(program, "end-to-end-filter-copied.png");
    EXPECT_TRUE(secondRow) << program.Log();
}
