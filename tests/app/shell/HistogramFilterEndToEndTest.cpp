// The histogram filter in the running program: "Histogram (Probability)"
// chosen in the chest scan's filter list and started shows the histogram
// form with the scan's curve drawn.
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
const std::string kFilter = "Histogram (Probability)";

std::vector<std::string> Shown(const RunningProgram& program, const std::string& suffix) {
    return testsupport::ShownPathsEndingWith(program.Folder() / "controls.txt", suffix);
}

bool Eventually(const std::function<bool()>& met, std::chrono::seconds patience = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!met()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

// The filter's line in the volume rows' list: the program lists the same
// library's filters, by name.
int FilterLine() {
    RegisterLibraryFilters();
    const std::vector<String> names = FilterInterface::GetFilterNames();
    return int(std::find(names.begin(), names.end(), String(kFilter)) - names.begin());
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

TEST(HistogramFilterEndToEnd, ProbabilityHistogramOfTheScanShowsItsCurve) {
    const int line = FilterLine();
    RunningProgram program("filter-histogram", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    apptest::ReachToolBar(program);
    ASSERT_TRUE(program.Click(kToolBar + ".VolumesButton")) << program.Log();
    ASSERT_TRUE(program.WaitForControl("Doc.VolumeForm")) << program.Log();
    ASSERT_TRUE(Eventually([&] { return !Shown(program, ".DropDownFilters").empty(); })) << program.Log();
    const std::string filters = Shown(program, ".DropDownFilters").front();
    const std::string go = Shown(program, ".ButtonDoFilter").front();

    // The list opens below the box, one box height a line. A click the list
    // missed while it opened is given again.
    const std::string bins = kFilter + "1.Value";
    ASSERT_TRUE(Eventually([&] {
        const std::optional<testsupport::ControlRectangle> box = program.Rectangle(filters);
        if (!box) return false;
        if (!program.Click(filters)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        program.ClickAt(box->left + box->width / 2, box->top + (line + 1) * box->height + box->height / 2);
        if (!program.Click(go)) return false;
        return program.WaitForControl("Doc.FilterName") && !Shown(program, bins).empty();
    }, std::chrono::seconds(120)))
        << "the filter form shows the histogram's bins; " << program.Log();
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-histogram-form.png"));

    ASSERT_TRUE(program.Click(Shown(program, ".ButtonStart").front())) << program.Log();
    EXPECT_TRUE(program.WaitForControl("Doc.FilterName", false)) << program.Log();
    const std::string plot = apptest::WaitForShownPath(program, "Doc.HistogramForm", ".EntropyHistogram");
    ASSERT_FALSE(plot.empty()) << program.Log();
    const std::optional<testsupport::ControlRectangle> rectangle = apptest::WaitForSteadyRectangle(program, plot);
    ASSERT_TRUE(rectangle);
    const std::optional<Picture> shown =
        apptest::ScreenshotWhen(program, [&](const Picture& p) { return PlotShown(Probe(p, *rectangle)); });
    ASSERT_TRUE(shown);
    const PlotPixels pixels = Probe(*shown, *rectangle);
    EXPECT_TRUE(PlotShown(pixels)) << "curve " << pixels.curve << ", black " << pixels.black << " of " << pixels.inside;
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-histogram-shown.png"));
    EXPECT_EQ(program.Log().find("Crashed"), std::string::npos) << program.Log();
}

}  // namespace
