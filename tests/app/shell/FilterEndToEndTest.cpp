// Filters in the running program: "Gradient" chosen in the chest scan's
// filter list, set to the Sobel kernel in the filter form and started,
// adds its result's row to the volume list and draws it; "Threshold" opens
// with its range sliders and adds its result; a sigma the recursive
// Gaussian refuses shows ITK's reason while the frames go on; the
// diffusion's warning about its time step reaches the log; "Histogram
// (Probability)" shows the histogram form with the scan's curve drawn; the
// diffusion with its defaults adds the smoothed scan; "Isosurface (Marching
// Cubes)" and "Mesh Export for 3D Printing" put an orange mesh of the scan
// into the scene, and the export saved from the mesh's menu is the body's
// hollow wall, closed and facing outward, for an independent STL reader;
// "Gradient Diffusion (Anisotropic)" runs while its progress
// form and the scene are drawn and the window answers Shift+Escape; with
// eight results, the last row's filter list opens where every filter can be
// chosen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/shell/FilterListLine.h"
#include "filters/registry/FilterInterface.h"
#include "app/shell/RunningProgram.h"
#include "platform/dialogs/FileDialogs.h"
#include "support/ControlMap.h"
#include "support/StlFacts.h"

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
    const auto end = testsupport::DeadlineAfter(patience);
    while (!met()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

int VolumeRows(const RunningProgram& program) {
    int rows = 0;
    for (const std::string& path : Shown(program, ".ButtonVisible"))
        if (path.rfind("Doc.VolumeForm.", 0) == 0) ++rows;
    return rows;
}

// Opens the volume list, chooses the filter in the first row's list and
// presses "Go" until the filter form shows the widget of the filter's
// second parameter (its name + "1.Value"). The volume rows before.
int OpenFilterForm(RunningProgram& program, const String& filterName) {
    // A click lost on a loaded machine is made again, as a user would.
    EXPECT_TRUE(apptest::ClickUntilShown(program, kToolBar + ".VolumesButton", "Doc.VolumeForm")) << program.LogTail();
    EXPECT_TRUE(Eventually([&] { return !Shown(program, ".DropDownFilters").empty(); })) << program.LogTail();
    if (::testing::Test::HasFailure()) return 0;
    const std::string filters = Shown(program, ".DropDownFilters").front();
    const std::string go = Shown(program, ".ButtonDoFilter").front();
    const int rowsBefore = VolumeRows(program);
    const int line = apptest::FilterListLine(filterName);
    const std::string value = filterName + "1.Value";
    // The list opens below the box, one box height a line. A choice the
    // program missed is made again.
    EXPECT_TRUE(Eventually([&] {
        if (!apptest::ChooseListLine(program, filters, line)) return false;
        if (!program.Click(go)) return false;
        return program.WaitForControl("Doc.FilterName") && !Shown(program, value).empty();
    }, std::chrono::seconds(120)))
        << "the filter form shows " << filterName << "; " << program.LogTail();
    return rowsBefore;
}

// The plot as drawn in front: black inside with the white curve on it.
// Behind the volume list it would show the list's grey and the scan
// preview instead (about half black).
struct PlotPixels {
    int curve = 0, black = 0, inside = 0;
};

PlotPixels Probe(const Picture& picture, const testsupport::ControlRectangle& plot) {
    PlotPixels pixels;
    for (int y = plot.top + 3; y < plot.top + plot.height - 3; ++y) {
        for (int x = plot.left + 3; x < plot.left + plot.width - 3; ++x) {
            const testsupport::Rgba p = picture.At(x, y);
            ++pixels.inside;
            if (p.r > 150 && p.g > 150 && p.b > 150) ++pixels.curve;
            if (p.r < 10 && p.g < 10 && p.b < 10) ++pixels.black;
        }
    }
    return pixels;
}

bool PlotShown(const PlotPixels& p) { return p.curve > 40 && p.black > p.inside * 9 / 10; }

TEST(FilterEndToEnd, GradientChosenInTheFilterListAddsItsResultToTheVolumeList) {
    RunningProgram program("filter-gradient", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    apptest::ReachToolBar(program);
    const int rowsBefore = OpenFilterForm(program, "Gradient");
    if (::testing::Test::HasFailure()) return;

    // The method's list: its second line is the Sobel kernel. The box shows
    // the choice once it is taken; a click the list missed is given again.
    const std::string method = Shown(program, "Gradient1.Value").front();
    const std::optional<testsupport::ControlRectangle> methodBox = program.Rectangle(method);
    ASSERT_TRUE(methodBox);
    const std::optional<Picture> centralDifferences = apptest::TakeScreenshot(program);
    ASSERT_TRUE(centralDifferences);
    ASSERT_TRUE(Eventually([&] {
        if (!apptest::ChooseListLine(program, method, 2)) return false;
        const std::optional<Picture> chosen = apptest::TakeScreenshot(program);
        return chosen && apptest::ChangedPixels(*centralDifferences, *chosen, *methodBox) > 20;
    }, std::chrono::seconds(90)))
        << "the method box shows another choice; " << program.LogTail();
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-gradient-form.png"));

    ASSERT_TRUE(program.Click(Shown(program, ".ButtonStart").front())) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.FilterName", false)) << program.LogTail();
    EXPECT_TRUE(Eventually([&] { return VolumeRows(program) == rowsBefore + 1; })) << program.LogTail();
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-gradient-added.png"));
    EXPECT_EQ(program.Log().find("Crashed"), std::string::npos) << program.LogTail();
}

TEST(FilterEndToEnd, ThresholdOpensWithItsRangeAndAddsItsResult) {
    RunningProgram program("filter-threshold", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    apptest::ReachToolBar(program);
    const int rowsBefore = OpenFilterForm(program, "Threshold");
    if (::testing::Test::HasFailure()) return;
    EXPECT_FALSE(Shown(program, "Threshold2.Value").empty());
    EXPECT_FALSE(Shown(program, "Threshold3.Value").empty());
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-threshold-form.png"));

    ASSERT_TRUE(program.Click(Shown(program, ".ButtonStart").front())) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.FilterName", false)) << program.LogTail();
    EXPECT_TRUE(Eventually([&] { return VolumeRows(program) == rowsBefore + 1; })) << program.LogTail();
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-threshold-added.png"));
    EXPECT_EQ(program.Log().find("Crashed"), std::string::npos) << program.LogTail();
}

TEST(FilterEndToEnd, RefusedSigmaShowsItsReasonAndTheProgramGoesOn) {
    RunningProgram program("filter-refused-sigma", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    apptest::ReachToolBar(program);
    const String filter = "Gaussian Blur (Recursive Smoothing)";
    const int rowsBefore = OpenFilterForm(program, filter);
    if (::testing::Test::HasFailure()) return;
    // "0.5" reads as the whole number 0, which ITK refuses.
    ASSERT_TRUE(program.TypeInto(Shown(program, filter + "1.Value").front(), "ctrl+a BackSpace 0 period 5"))
        << program.LogTail();
    ASSERT_TRUE(program.Click(Shown(program, ".ButtonStart").front())) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.MessageBox")) << program.LogTail();
    EXPECT_TRUE(Eventually([&] {
        return program.Log().find("Sigma must be greater than zero.") != std::string::npos;
    })) << program.LogTail();
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-refused-sigma.png"));
    // The frames go on: the box answers and hides, the list is as it was.
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_OK")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.MessageBox", false)) << program.LogTail();
    EXPECT_EQ(VolumeRows(program), rowsBefore);
    EXPECT_EQ(program.Log().find("Crashed"), std::string::npos) << program.LogTail();
}

TEST(FilterEndToEnd, DiffusionsTimeStepWarningReachesTheLog) {
    RunningProgram program("filter-diffusion", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    apptest::ReachToolBar(program);
    const int rowsBefore = OpenFilterForm(program, "Gradient Diffusion (Anisotropic)");
    if (::testing::Test::HasFailure()) return;
    // The default time step, 0.125, is above ITK's stable limit in three
    // dimensions: ITK runs and warns through its output window.
    ASSERT_TRUE(program.Click(Shown(program, ".ButtonStart").front())) << program.LogTail();
    EXPECT_TRUE(Eventually([&] { return VolumeRows(program) == rowsBefore + 1; }, std::chrono::seconds(300)))
        << program.LogTail();
    const std::string log = program.Log();
    const std::size_t warning = log.find("ITK: WARNING");
    ASSERT_NE(warning, std::string::npos) << log;
    EXPECT_NE(log.find("unstable time step", warning), std::string::npos) << log;
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-diffusion-added.png"));
    EXPECT_EQ(log.find("Crashed"), std::string::npos) << log;
}

TEST(FilterEndToEnd, ProbabilityHistogramOfTheScanShowsItsCurve) {
    RunningProgram program("filter-histogram", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    apptest::ReachToolBar(program);
    OpenFilterForm(program, "Histogram (Probability)");
    if (::testing::Test::HasFailure()) return;
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-histogram-form.png"));

    ASSERT_TRUE(program.Click(Shown(program, ".ButtonStart").front())) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.FilterName", false)) << program.LogTail();
    const std::string plot = apptest::WaitForShownPath(program, "Doc.HistogramForm", ".EntropyHistogram");
    ASSERT_FALSE(plot.empty()) << program.LogTail();
    const std::optional<testsupport::ControlRectangle> rectangle = apptest::WaitForSteadyRectangle(program, plot);
    ASSERT_TRUE(rectangle);
    const std::optional<Picture> shown =
        apptest::ScreenshotWhen(program, [&](const Picture& p) { return PlotShown(Probe(p, *rectangle)); });
    ASSERT_TRUE(shown);
    const PlotPixels pixels = Probe(*shown, *rectangle);
    EXPECT_TRUE(PlotShown(pixels)) << "curve " << pixels.curve << ", black " << pixels.black << " of " << pixels.inside;
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-histogram-shown.png"));
    EXPECT_EQ(program.Log().find("Crashed"), std::string::npos) << program.LogTail();
}

// Started with its defaults ("Isotropic", 5 iterations), the diffusion
// adds its result's row and draws the smoothed scan.
TEST(FilterEndToEnd, DiffusionWithItsDefaultsAddsTheSmoothedScan) {
    RunningProgram program("filter-diffusion", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    apptest::ReachToolBar(program);
    const int rowsBefore = OpenFilterForm(program, "Diffusion (Isotropic and Anisotropic)");
    if (::testing::Test::HasFailure()) return;
    EXPECT_FALSE(Shown(program, "Diffusion (Isotropic and Anisotropic)4.Value").empty());
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-isotropic-diffusion-form.png"));
    ASSERT_TRUE(program.Click(Shown(program, ".ButtonStart").front())) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.FilterName", false)) << program.LogTail();
    EXPECT_TRUE(Eventually([&] { return VolumeRows(program) == rowsBefore + 1; })) << program.LogTail();
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-isotropic-diffusion-added.png"));
    EXPECT_EQ(program.Log().find("Crashed"), std::string::npos) << program.LogTail();
}

// Shaded orange (the mesh filters' default FF8000): red well lit, green
// about half the red, next to no blue.
bool Orange(const testsupport::Rgba& p) {
    return p.r > 90 && p.g * 10 > p.r * 3 && p.g * 10 < p.r * 7 && p.b * 4 < p.r;
}

int OrangePixels(const Picture& picture) {
    int orange = 0;
    for (const testsupport::Rgba& p : picture.pixels) orange += Orange(p);
    return orange;
}

// Runs the mesh filter on the chest scan with its form's defaults, closes
// the volume list and waits until the scene shows the orange mesh: many
// more orange pixels than the scene had before.
void MeshAppearsInTheScene(const std::string& name, const String& filterName, const std::string& picture) {
    RunningProgram program(name, {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    apptest::ReachToolBar(program);
    const std::optional<Picture> before = apptest::TakeScreenshot(program);
    ASSERT_TRUE(before) << program.LogTail();
    const int orangeBefore = OrangePixels(*before);
    OpenFilterForm(program, filterName);
    if (::testing::Test::HasFailure()) return;
    EXPECT_TRUE(apptest::SaveScreen(program, picture + "-form.png"));

    ASSERT_TRUE(program.Click(Shown(program, ".ButtonStart").front())) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.FilterName", false)) << program.LogTail();
    // The mesh is made on the main context after the form has gone, the
    // frames held meanwhile (most of it VTK's surface and locator building:
    // tens of seconds on a loaded machine); its log line tells it is done.
    ASSERT_TRUE(Eventually([&] { return program.Log().find("Object: [(") != std::string::npos; },
                           std::chrono::seconds(600)))
        << program.LogTail();
    apptest::ReachToolBar(program);
    ASSERT_TRUE(program.Click(kToolBar + ".VolumesButton")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.VolumeForm", false)) << program.LogTail();
    // The slice shows the mesh's inside in its colour: the isosurface's
    // body fills much of the scene, the shell (the body's outer piece) its
    // outline. A few of the chest's own structures may be orange-ish
    // already.
    const int enough = orangeBefore + apptest::kProgramWidth * apptest::kProgramHeight / 200;
    const std::optional<Picture> after =
        apptest::ScreenshotWhen(program, [&](const Picture& p) { return OrangePixels(p) > enough; });
    ASSERT_TRUE(after) << program.LogTail();
    apptest::SavePng(picture + "-scene.png", after->width, after->height, after->pixels);
    EXPECT_GT(OrangePixels(*after), enough) << "orange before: " << orangeBefore << "; " << program.LogTail();
    EXPECT_EQ(program.Log().find("Crashed"), std::string::npos) << program.LogTail();
}

// Pixels of the rectangle that are not black.
int Drawn(const Picture& picture, const testsupport::ControlRectangle& r) {
    return apptest::DifferingFrom(picture, r, testsupport::Rgba{0, 0, 0, 255});
}

// Fifty iterations of the diffusion take seconds on the chest: long enough
// to look at the window while the filter works on its own thread.
TEST(FilterEndToEnd, GradientDiffusionRunsWhileItsProgressAndTheSceneAreDrawn) {
    RunningProgram program("filter-progress", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    apptest::ReachToolBar(program);
    const String filter = "Gradient Diffusion (Anisotropic)";
    const int rowsBefore = OpenFilterForm(program, filter);
    if (::testing::Test::HasFailure()) return;
    ASSERT_TRUE(program.TypeInto(Shown(program, filter + "1.Value").front(), "ctrl+a BackSpace 5 0")) << program.LogTail();
    ASSERT_TRUE(program.Click(Shown(program, ".ButtonStart").front())) << program.LogTail();

    // The next frames show the progress form over the scene.
    const std::string progress = apptest::WaitForShownPath(program, "Doc.", "FilterTaskProgressBarForm");
    ASSERT_FALSE(progress.empty()) << program.LogTail();
    const std::optional<Picture> during = apptest::TakeScreenshot(program);
    ASSERT_TRUE(during) << program.LogTail();
    apptest::SavePng("end-to-end-filter-progress.png", during->width, during->height, during->pixels);
    const std::optional<testsupport::ControlRectangle> form = program.Rectangle(progress);
    ASSERT_TRUE(form);
    EXPECT_GT(Drawn(*during, *form), form->width * form->height / 4) << "the progress form is drawn";
    const testsupport::ControlRectangle wholeWindow{0, 0, during->width, during->height};
    EXPECT_GT(Drawn(*during, wholeWindow), during->width * during->height / 10) << "the scene is drawn";
    EXPECT_EQ(VolumeRows(program), rowsBefore) << "the run is still going";

    // The window answers meanwhile: Shift+Escape asks, "No" goes on.
    program.Keys("shift+Escape");
    ASSERT_TRUE(program.WaitForControl("Doc.MessageBox")) << program.LogTail();
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-filter-progress-quit-asked.png"));
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_NO")) << program.LogTail();

    EXPECT_TRUE(Eventually([&] { return VolumeRows(program) == rowsBefore + 1; }, std::chrono::seconds(600)))
        << program.LogTail();
    EXPECT_TRUE(Eventually([&] { return Shown(program, "FilterTaskProgressBarForm").empty(); })) << program.LogTail();
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-filter-progress-done.png"));
    EXPECT_EQ(program.Log().find("Crashed"), std::string::npos) << program.LogTail();
}

// Eight thresholded copies of the chest fill the list; the last row's
// filter list has no room below it and opens above, where its last entry,
// "Threshold (Binary)", shows and a click chooses it.
TEST(FilterEndToEnd, LastRowOfEightResultsChoosesTheLastFilter) {
    RunningProgram program("filter-last-row", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    apptest::ReachToolBar(program);
    int rows = OpenFilterForm(program, "Threshold");
    if (::testing::Test::HasFailure()) return;
    for (int result = 1; result <= 8; ++result) {
        if (result > 1) {
            const std::string filters = Shown(program, ".DropDownFilters").front();
            const std::string go = Shown(program, ".ButtonDoFilter").front();
            const int line = apptest::FilterListLine("Threshold");
            ASSERT_TRUE(Eventually([&] {
                if (!apptest::ChooseListLine(program, filters, line)) return false;
                if (!program.Click(go)) return false;
                return program.WaitForControl("Doc.FilterName") && !Shown(program, "Threshold1.Value").empty();
            }, std::chrono::seconds(120)))
                << program.LogTail();
        }
        ASSERT_TRUE(program.Click(Shown(program, ".ButtonStart").front())) << program.LogTail();
        ASSERT_TRUE(Eventually([&] { return VolumeRows(program) == rows + 1; }, std::chrono::seconds(300)))
            << "result " << result << "; " << program.LogTail();
        rows = VolumeRows(program);
    }
    const std::vector<std::string> lists = Shown(program, ".DropDownFilters");
    ASSERT_EQ(int(lists.size()), rows) << program.LogTail();
    const std::string last = lists.back();
    const std::optional<testsupport::ControlRectangle> box = apptest::WaitForSteadyRectangle(program, last);
    ASSERT_TRUE(box);
    const std::vector<String> names = FilterInterface::GetFilterNames();
    ASSERT_EQ(names.back(), "Threshold (Binary)");
    const int count = int(names.size());
    ASSERT_TRUE(program.Click(last)) << program.LogTail();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::optional<Picture> open = apptest::TakeScreenshot(program);
    ASSERT_TRUE(open);
    apptest::SavePng("end-to-end-filter-last-row-open.png", open->width, open->height, open->pixels);
    // One box height a line: below the box where the window has room for
    // the whole list, else above it, the last entry right on top of the box.
    const bool below = box->top + box->height + count * box->height <= open->height;
    const int lastLineTop = below ? box->top + count * box->height : box->top - box->height;
    if (!below) EXPECT_GE(box->top - count * box->height, 0) << "the whole list fits above the box";
    const testsupport::ControlRectangle lastLine{box->left + 2, lastLineTop + 2, box->width - 4, box->height - 4};
    EXPECT_GT(apptest::DifferingFrom(*open, lastLine, open->At(box->left + box->width / 2, lastLineTop + 1)), 10)
        << "text on the last entry's line";
    program.ClickAt(box->left + box->width / 2, lastLineTop + box->height / 2);
    const std::string go = Shown(program, ".ButtonDoFilter").back();
    ASSERT_TRUE(program.Click(go)) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.FilterName")) << program.LogTail();
    EXPECT_TRUE(Eventually([&] { return !Shown(program, "Threshold (Binary)1.Value").empty(); })) << program.LogTail();
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-filter-last-row-chosen.png"));
    EXPECT_EQ(program.Log().find("Crashed"), std::string::npos) << program.LogTail();
}

// The centre of an orange patch of the picture at least `margin` pixels
// across each way, nearest to the window's middle; nullopt without one.
std::optional<std::pair<int, int>> OrangePatch(const Picture& picture, int margin) {
    std::optional<std::pair<int, int>> best;
    long bestDistance = 0;
    for (int y = margin; y < picture.height - margin; y += 2)
        for (int x = margin; x < picture.width - margin; x += 2) {
            bool all = true;
            for (int dy = -margin; dy <= margin && all; ++dy)
                for (int dx = -margin; dx <= margin && all; ++dx) all = Orange(picture.At(x + dx, y + dy));
            if (!all) continue;
            const long distance = long(x - picture.width / 2) * (x - picture.width / 2) +
                                  long(y - picture.height / 2) * (y - picture.height / 2);
            if (!best || distance < bestDistance) {
                best = std::pair{x, y};
                bestDistance = distance;
            }
        }
    return best;
}

// "Mesh Export for 3D Printing" with its defaults on the chest, saved from
// the mesh's menu ("Save STL File...", the save dialog answered with a
// path) and read back by an independent reader (tests/tools/stl_check.py):
// the body's hollow wall, two closed skins facing outward (the skin
// encloses a positive volume, the hollow's skin faces into the hollow), the
// wall's volume the hollow skin's area times the 6 mm wall within 10 %.
TEST(FilterEndToEnd, MeshExportSavedAsStlIsTheBodysHollowWallFacingOutward) {
    const std::string kMenuEntry = "Doc.Menu.Menu.MenuItem";
    const fs::path saved = fs::absolute("end-to-end-mesh-export-" + std::to_string(getpid()) + ".stl");
    fs::remove(saved);
    RunningProgram program("filter-mesh-export-stl",
                           {std::string(platform::kScriptedDialogAnswersVariable) + "=" + saved.string()}, std::nullopt,
                           fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    apptest::ReachToolBar(program);
    OpenFilterForm(program, "Mesh Export for 3D Printing");
    if (::testing::Test::HasFailure()) return;
    ASSERT_TRUE(program.Click(Shown(program, ".ButtonStart").front())) << program.LogTail();
    ASSERT_TRUE(Eventually([&] { return program.Log().find("Object: [(") != std::string::npos; },
                           std::chrono::seconds(600)))
        << program.LogTail();
    apptest::ReachToolBar(program);
    ASSERT_TRUE(program.Click(kToolBar + ".VolumesButton")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.VolumeForm", false)) << program.LogTail();
    const std::optional<Picture> scene =
        apptest::ScreenshotWhen(program, [&](const Picture& p) { return OrangePatch(p, 2).has_value(); });
    ASSERT_TRUE(scene) << program.LogTail();
    const std::pair<int, int> wall = *OrangePatch(*scene, 2);

    // A right click on the wall opens the mesh's menu; its sixth entry
    // (after the structure's three, a blank one and "Calculated Mesh: ") is
    // "Save STL File...". The map lists the menu once a frame has drawn it;
    // the click is repeated only when no menu came.
    std::vector<testsupport::ControlRectangle> entries;
    for (int attempt = 0; attempt < 3 && entries.size() < 6; ++attempt) {
        program.ClickAt(wall.first, wall.second, 1, 3);
        if (program.WaitForControl(kMenuEntry)) entries = program.Rectangles(kMenuEntry);
    }
    ASSERT_GE(entries.size(), 6u) << program.LogTail();
    const std::optional<Picture> open = apptest::TakeScreenshot(program);
    ASSERT_TRUE(open) << program.LogTail();
    apptest::SavePng("end-to-end-mesh-export-menu.png", open->width, open->height, open->pixels);
    const testsupport::ControlRectangle& save = entries[5];
    program.ClickAt(save.left + save.width / 2, save.top + save.height / 2);
    // The box that tells of the save shows once the writer has finished.
    ASSERT_TRUE(Eventually([&] { return fs::exists(saved); }, std::chrono::seconds(300))) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.MessageBox")) << program.LogTail();

    const testsupport::StlFacts facts = testsupport::ReadStlFacts(saved.string());
    ASSERT_TRUE(facts.read) << facts.text;
    std::printf("%s", facts.text.c_str());
    EXPECT_EQ(facts.boundaryEdges, 0) << "closed";
    EXPECT_EQ(facts.nonManifoldEdges, 0);
    ASSERT_EQ(facts.pieces.size(), 2u) << facts.text;
    const testsupport::StlPiece& skin = facts.pieces[0];
    const testsupport::StlPiece& hollow = facts.pieces[1];
    EXPECT_GT(skin.signedVolume, 0.0) << "the skin faces outward";
    EXPECT_LT(hollow.signedVolume, 0.0) << "the hollow's skin faces into the hollow, away from the wall";
    const double wallVolume = skin.signedVolume + hollow.signedVolume;
    EXPECT_GT(wallVolume, 0.0) << "the file as a whole faces outward";
    // The chest's skin runs on into the lungs (open to the outside through
    // the airway) and follows their speckle, an area many times the wall's;
    // the hollow's skin, the eroded surface a wall further in, is smooth.
    EXPECT_NEAR(wallVolume, hollow.area * 6.0, 0.1 * hollow.area * 6.0) << facts.text;
    EXPECT_EQ(program.Log().find("Crashed"), std::string::npos) << program.LogTail();
    fs::remove(saved);
}

TEST(FilterEndToEnd, MarchingCubesPutsTheScansSurfaceIntoTheScene) {
    MeshAppearsInTheScene("filter-marching-cubes", "Isosurface (Marching Cubes)", "end-to-end-marching-cubes");
}

TEST(FilterEndToEnd, MeshExportPutsTheScansShellIntoTheScene) {
    MeshAppearsInTheScene("filter-mesh-export", "Mesh Export for 3D Printing", "end-to-end-mesh-export");
}

}  // namespace
