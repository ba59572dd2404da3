// The GPU filters in the running program: "Gradient" chosen in the chest
// scan's filter list, set to the Sobel kernel in the filter form and
// started, adds its result's row to the volume list and draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/RunningProgram.h"
#include "filters/library/FilterLibrary.h"
#include "filters/registry/FilterInterface.h"
#include "support/ControlMap.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;

const std::string kToolBar = "Doc.SearchForm";

std::vector<std::string> Shown(const RunningProgram& program, const std::string& suffix) {
    return testsupport::ShownPathsEndingWith(program.Folder() / "controls.txt", suffix);
}

// Polls until `met` holds or the patience runs out; whether it held.
bool Eventually(const std::function<bool()>& met, std::chrono::seconds patience = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!met()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

// The line a filter takes in the filter list, which shows every
// registered filter in the registry's order, the first on line 1.
int FilterLine(const char* filter) {
    RegisterLibraryFilters();
    const std::vector<String> names = FilterInterface::GetFilterNames();
    return int(std::find(names.begin(), names.end(), String(filter)) - names.begin()) + 1;
}

int VolumeRows(const RunningProgram& program) {
    int rows = 0;
    for (const std::string& path : Shown(program, ".ButtonVisible"))
        if (path.rfind("Doc.VolumeForm.", 0) == 0) ++rows;
    return rows;
}

// The chest scan's volume list opened, then the filter chosen in its list
// and its form opened with Go, until the form shows `shownSuffix`. The
// list opens below the box, one box height a line; a click the list missed
// while it opened is given again.
void OpenFilterForm(RunningProgram& program, const char* filter, const std::string& shownSuffix) {
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    apptest::ReachToolBar(program);
    ASSERT_TRUE(program.Click(kToolBar + ".VolumesButton")) << program.Log();
    ASSERT_TRUE(program.WaitForControl("Doc.VolumeForm")) << program.Log();
    ASSERT_TRUE(Eventually([&] { return !Shown(program, ".DropDownFilters").empty(); })) << program.Log();
    const std::string filters = Shown(program, ".DropDownFilters").front();
    const std::string go = Shown(program, ".ButtonDoFilter").front();
    const int line = FilterLine(filter);
    ASSERT_TRUE(Eventually([&] {
        const std::optional<testsupport::ControlRectangle> box = program.Rectangle(filters);
        if (!box) return false;
        if (!program.Click(filters)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        program.ClickAt(box->left + box->width / 2, box->top + line * box->height + box->height / 2);
        if (!program.Click(go)) return false;
        return program.WaitForControl("Doc.FilterName") && !Shown(program, shownSuffix).empty();
    }, std::chrono::seconds(120)))
        << "the filter form shows " << filter << "; " << program.Log();
}

TEST(FilterEndToEnd, GradientChosenInTheFilterListAddsItsResultToTheVolumeList) {
    RunningProgram program("filter-gradient", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    OpenFilterForm(program, "Gradient", "Gradient1.Value");
    if (::testing::Test::HasFatalFailure()) return;
    const int rowsBefore = VolumeRows(program);

    // The method's list: its second line is the Sobel kernel. The box shows
    // the choice once it is taken; a click the list missed is given again.
    const std::string method = Shown(program, "Gradient1.Value").front();
    const std::optional<testsupport::ControlRectangle> methodBox = program.Rectangle(method);
    ASSERT_TRUE(methodBox);
    const std::optional<Picture> centralDifferences = apptest::TakeScreenshot(program);
    ASSERT_TRUE(centralDifferences);
    ASSERT_TRUE(Eventually([&] {
        if (!program.Click(method)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        program.ClickAt(methodBox->left + methodBox->width / 2,
                        methodBox->top + 2 * methodBox->height + methodBox->height / 2);
        const std::optional<Picture> chosen = apptest::TakeScreenshot(program);
        return chosen && apptest::ChangedPixels(*centralDifferences, *chosen, *methodBox) > 20;
    }, std::chrono::seconds(90)))
        << "the method box shows another choice; " << program.Log();
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-gradient-form.png"));

    ASSERT_TRUE(program.Click(Shown(program, ".ButtonStart").front())) << program.Log();
    EXPECT_TRUE(program.WaitForControl("Doc.FilterName", false)) << program.Log();
    EXPECT_TRUE(Eventually([&] { return VolumeRows(program) == rowsBefore + 1; })) << program.Log();
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-gradient-added.png"));
    EXPECT_EQ(program.Log().find("Crashed"), std::string::npos) << program.Log();
}

// Started with its defaults ("Isotropic", 5 iterations), the diffusion
// adds its result's row and draws the smoothed scan.
TEST(FilterEndToEnd, DiffusionWithItsDefaultsAddsTheSmoothedScan) {
    RunningProgram program("filter-diffusion", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    OpenFilterForm(program, "Diffusion (Isotropic and Anisotropic)", "Diffusion (Isotropic and Anisotropic)4.Value");
    if (::testing::Test::HasFatalFailure()) return;
    const int rowsBefore = VolumeRows(program);
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-diffusion-form.png"));
    ASSERT_TRUE(program.Click(Shown(program, ".ButtonStart").front())) << program.Log();
    EXPECT_TRUE(program.WaitForControl("Doc.FilterName", false)) << program.Log();
    EXPECT_TRUE(Eventually([&] { return VolumeRows(program) == rowsBefore + 1; })) << program.Log();
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-diffusion-added.png"));
    EXPECT_EQ(program.Log().find("Crashed"), std::string::npos) << program.Log();
}

}  // namespace
