// The main tool bar as a user meets it in the program itself: after the
// agreement and the default dataset's chest it lies along the top of the
// screen (in full screen it slides away when the mouse leaves it and comes
// back when the mouse reaches the top edge); its Rendering toggle opens the
// windowing form and closes it again, and "Quit", "Yes" ends the program
// with 0. A second run opens the volume list and the alignment workspace
// from their toggles; a third types into the search box: a prefix of two
// names lists both under the box and Enter opens the search's results page,
// a whole name lists one and Enter opens its structure's page.
// Runs on an X server of its own, like the other tests that click through the X server.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/FilterListLine.h"
#include "app/shell/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::ChangedPixels;
using apptest::ReachToolBar;
using apptest::RunningProgram;
using apptest::StartChest;

const std::string kToolBar = "Doc.SearchForm";

// The uid the default dataset gives the structure, from its generator's
// manifest; 0 when it has none of that name.
int StructureUid(const std::string& name) {
    boost::property_tree::ptree manifest;
    boost::property_tree::read_json(std::string(VELKORA_PHANTOM_DEFAULT_DIR) + "/phantom-manifest.json", manifest);
    for (const auto& [key, structure] : manifest.get_child("structures"))
        if (structure.get<std::string>("name") == name) return structure.get<int>("uid");
    return 0;
}

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

int LitPixels(const Picture& picture, const testsupport::ControlRectangle& r) {
    int lit = 0;
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x) {
            const testsupport::Rgba p = picture.At(x, y);
            if (p.r + p.g + p.b > 150) ++lit;
        }
    return lit;
}

// The control map's first path ending with `suffix`; empty when none.
std::string PathEndingWith(const RunningProgram& program, const std::string& suffix) {
    const std::vector<std::string> paths = testsupport::ShownPathsEndingWith(program.Folder() / "controls.txt", suffix);
    return paths.empty() ? std::string() : paths.front();
}

int CountEndingWith(const RunningProgram& program, const std::string& suffix) {
    return int(testsupport::ShownPathsEndingWith(program.Folder() / "controls.txt", suffix).size());
}

// The tool bar's "Volumes" shows the volume list.
void OpenVolumeList(RunningProgram& program) {
    ReachToolBar(program);
    // A click lost on a loaded machine is made again, as a user would.
    ASSERT_TRUE(apptest::ClickUntilShown(program, kToolBar + ".VolumesButton", "Doc.VolumeForm")) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
}

void QuitWithYes(RunningProgram& program) {
    ReachToolBar(program);
    ASSERT_TRUE(program.Click(kToolBar + ".QuitButton")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Quit Button Hit")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_YES")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("User Selected To Quit")) << program.LogTail();
    EXPECT_EQ(ExitCode(program.WaitForExit()), 0) << program.LogTail();
}

}  // namespace

TEST(ToolBarEndToEnd, AfterTheChestTheRenderingToggleOpensTheWindowingFormAndQuitYesEndsTheProgram) {
    RunningProgram program("tool-bar", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;

    // The tool bar along the top, its buttons drawn.
    ReachToolBar(program);
    ASSERT_TRUE(program.WaitForControl(kToolBar + ".QuitButton")) << program.LogTail();
    // It slides in from above the edge.
    const std::optional<testsupport::ControlRectangle> bar =
        apptest::WaitForRectangle(program, kToolBar, [](const testsupport::ControlRectangle& r) { return r.top == 0; });
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->top, 0) << "shown at the top edge";
    EXPECT_EQ(bar->width, apptest::kProgramWidth);
    const std::optional<Picture> shot = apptest::TakeScreenshot(program);
    ASSERT_TRUE(shot) << program.LogTail();
    apptest::SavePng("end-to-end-tool-bar.png", shot->width, shot->height, shot->pixels);
    for (const char* button : {".Home", ".VolumeRenderButton", ".QuitButton", ".Searchbox"}) {
        const std::optional<testsupport::ControlRectangle> r = program.Rectangle(kToolBar + button);
        ASSERT_TRUE(r) << button;
        EXPECT_GT(r->top + r->height, 0) << button;
        EXPECT_GT(LitPixels(*shot, *r), 20) << button << " is drawn";
    }

    // The Rendering toggle opens the windowing form and closes it again.
    EXPECT_FALSE(program.Rectangle("Doc.WindowForm")) << "hidden until asked for";
    ASSERT_TRUE(program.Click(kToolBar + ".VolumeRenderButton")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.WindowForm")) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    const std::optional<Picture> opened = apptest::TakeScreenshot(program);
    ASSERT_TRUE(opened);
    apptest::SavePng("end-to-end-tool-bar-windowing.png", opened->width, opened->height, opened->pixels);
    ReachToolBar(program);
    ASSERT_TRUE(program.Click(kToolBar + ".VolumeRenderButton")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.WindowForm", false)) << program.LogTail();

    QuitWithYes(program);
}

TEST(ToolBarEndToEnd, VolumesAndQuadViewOpenTheVolumeListAndTheAlignmentWorkspace) {
    RunningProgram program("tool-bar-forms", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;

    // "Volumes" shows the volume list with the chest's scan, and hides it.
    OpenVolumeList(program);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<Picture> volumes = apptest::TakeScreenshot(program);
    ASSERT_TRUE(volumes);
    apptest::SavePng("end-to-end-tool-bar-volumes.png", volumes->width, volumes->height, volumes->pixels);
    const std::optional<testsupport::ControlRectangle> volumeForm = program.Rectangle("Doc.VolumeForm");
    ASSERT_TRUE(volumeForm);
    EXPECT_GT(LitPixels(*volumes, *volumeForm), 1000) << "the form and its scan row are drawn";
    // The preview shows the scan as each projection's view draws it: the
    // chest's axial, sagittal and coronal slices differ.
    const std::string column = "Doc.VolumeForm.LeftSide";
    const std::optional<testsupport::ControlRectangle> preview = program.Rectangle(column + ".KeyAxialQuad");
    ASSERT_TRUE(preview);
    EXPECT_TRUE(program.Rectangle(column + ".Histogram")) << "the column's last item is laid out";
    std::vector<Picture> projections{*volumes};
    for (const char* projection : {"Sagittal", "Coronal"}) {
        ASSERT_TRUE(program.Click(column + ".Toggle" + projection)) << program.LogTail();
        ASSERT_TRUE(program.WaitForControl(column + ".Key" + projection + "Quad")) << program.LogTail();
        std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
        const std::optional<Picture> shot = apptest::TakeScreenshot(program);
        ASSERT_TRUE(shot) << program.LogTail();
        apptest::SavePng(std::string("end-to-end-volume-preview-") + projection + ".png", shot->width, shot->height,
                         shot->pixels);
        projections.push_back(*shot);
    }
    for (std::size_t a = 0; a < projections.size(); ++a)
        for (std::size_t b = a + 1; b < projections.size(); ++b)
            EXPECT_GT(ChangedPixels(projections[a], projections[b], *preview), preview->width * preview->height / 20)
                << "projections " << a << " and " << b;
    ReachToolBar(program);
    ASSERT_TRUE(program.Click(kToolBar + ".VolumesButton")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.VolumeForm", false)) << program.LogTail();

    // "QuadView" shows the alignment workspace over the whole window; its
    // "Close" hides it.
    ReachToolBar(program);
    ASSERT_TRUE(program.Click(kToolBar + ".EnableAlignButton")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.KeyAlignForm")) << program.LogTail();
    // The workspace takes the keyboard focus and every key, so the picture
    // is not taken with Print Screen here: the control map shows its parts.
    const std::optional<testsupport::ControlRectangle> quad = program.Rectangle("Doc.KeyAlignForm");
    ASSERT_TRUE(quad);
    EXPECT_GT(quad->width, apptest::kProgramWidth / 2) << "the workspace spans the window";
    EXPECT_GT(quad->height, apptest::kProgramHeight / 2);
    ASSERT_TRUE(program.Click("Doc.KeyAlignForm.ButtonClose")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.KeyAlignForm", false)) << program.LogTail();
}

TEST(ToolBarEndToEnd, TheSearchBoxListsWhatATypedPrefixMatchesAndEnterSearchesOrOpensThePage) {
    const int heart = StructureUid("Heart");
    ASSERT_NE(heart, 0);
    RunningProgram program("tool-bar-search", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    ReachToolBar(program);
    const std::optional<testsupport::ControlRectangle> box = program.Rectangle(kToolBar + ".Searchbox");
    ASSERT_TRUE(box);
    ASSERT_TRUE(program.Click(kToolBar + ".Searchbox")) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(500)));
    const std::optional<Picture> empty = apptest::TakeScreenshot(program);
    ASSERT_TRUE(empty) << program.LogTail();

    // "brai" begins "Brain" and "Brainstem": the text shows in the box and
    // both rows in the list under it.
    program.Keys("b r a i");
    ASSERT_TRUE(program.WaitFor("Key Pressed (105, 'i')", std::chrono::seconds(10))) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    const std::optional<Picture> listed = apptest::TakeScreenshot(program);
    ASSERT_TRUE(listed) << program.LogTail();
    apptest::SavePng("end-to-end-search-list.png", listed->width, listed->height, listed->pixels);
    const testsupport::ControlRectangle text{box->left, box->top, 60, box->height};
    EXPECT_GT(LitPixels(*listed, text), LitPixels(*empty, text) + 20) << "the typed text";
    for (int row = 1; row <= 2; ++row) {
        const testsupport::ControlRectangle line{box->left, box->top + row * box->height + 2, 90, box->height - 4};
        EXPECT_GT(ChangedPixels(*listed, *empty, line), 100) << "row " << row << " over the tool bar's buttons";
    }

    // Enter with two rows runs the full search, whose results page opens.
    EXPECT_FALSE(program.Rectangle("Doc.HTMLForm")) << "no page before the search";
    program.Keys("Return");
    EXPECT_TRUE(program.WaitFor("Start: SearchBox::Submit", std::chrono::seconds(10))) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.HTMLForm")) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-search-results.png")) << program.LogTail();

    // "Reset" empties the box; "heart" lists one row, and Enter opens the
    // heart's own page.
    ReachToolBar(program);
    ASSERT_TRUE(program.Click(kToolBar + ".ResetButton")) << program.LogTail();
    ASSERT_TRUE(program.TypeInto(kToolBar + ".Searchbox", "h e a r t")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Key Pressed (116, 't')", std::chrono::seconds(10))) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(500)));
    program.Keys("Return");
    EXPECT_TRUE(program.WaitFor("Enter Key Hit - Navigating to URL", std::chrono::seconds(10))) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("Navigate To URL (UID=" + std::to_string(heart) + ")", std::chrono::seconds(30)))
        << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-search-page.png")) << program.LogTail();

    QuitWithYes(program);
}

TEST(ToolBarEndToEnd, GoWithCopyOnTheChestsScanAddsItsCopyToTheVolumeList) {
    RunningProgram program("tool-bar-filter", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    OpenVolumeList(program);
    if (::testing::Test::HasFatalFailure()) return;
    const std::string filters = PathEndingWith(program, ".DropDownFilters");
    const std::string go = PathEndingWith(program, ".ButtonDoFilter");
    ASSERT_FALSE(filters.empty()) << "the scan row's filter list is shown";
    ASSERT_FALSE(go.empty());
    EXPECT_EQ(CountEndingWith(program, ".ButtonDoFilter"), 1) << "one scan row";

    // The list opens below the box, one box height a line.
    const int copyLine = apptest::FilterListLine("Copy");
    ASSERT_TRUE(apptest::ChooseListLine(program, filters, copyLine)) << program.LogTail();

    // "Go" opens the filter form over the volume list, with Copy's input.
    const std::optional<Picture> list = apptest::TakeScreenshot(program);
    ASSERT_TRUE(list);
    ASSERT_TRUE(program.Click(go)) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.FilterName")) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    const std::optional<Picture> form = apptest::TakeScreenshot(program);
    ASSERT_TRUE(form);
    apptest::SavePng("end-to-end-filter-form.png", form->width, form->height, form->pixels);
    EXPECT_FALSE(PathEndingWith(program, "Copy0.Value").empty()) << "the form shows Copy's Input";
    const std::optional<testsupport::ControlRectangle> filterForm = program.Rectangle("Doc.FilterName");
    ASSERT_TRUE(filterForm);
    EXPECT_GT(ChangedPixels(*form, *list, *filterForm), filterForm->width * filterForm->height / 4)
        << "the filter form is drawn over the volume list";

    // "Start" runs it: the copy's row joins the list.
    ASSERT_TRUE(program.Click(PathEndingWith(program, ".ButtonStart"))) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.FilterName", false)) << program.LogTail();
    bool secondRow = false;
    for (int i = 0; i < 40 * testsupport::PatienceFactor() && !secondRow; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        secondRow = CountEndingWith(program, ".ButtonDoFilter") == 2;
    }
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-filter-copied.png"));
    EXPECT_TRUE(secondRow) << program.LogTail();
}
