// The click tools as a user meets them in the program itself: after the
// agreement and the default dataset's chest, the main controls panel's
// "Drill" opens the drill probe, whose origin and destination, picked on
// the heart with their "Select" toggles, draw the probe between them; its
// "Report" lists what the probe passes, where Shift and a click show a
// structure; then "Proximity", with "Select" on, lists the shown structure
// at a click on it and logs the point.
// Runs on an X server of its own, like the other tests that click through the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "app/shell/RunningProgram.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;
using apptest::StartChest;
using testsupport::ControlRectangle;

const std::string kPanel = "Doc.OpacityForm";
const std::string kProximity = "Doc.ProximityForm";
const std::string kDrill = "Doc.DrillForm";
const std::string kFirstRow = kProximity + ".ScrollList.ProximityList.ProximityLink";

// Every log the program wrote, whichever thread wrote it.
std::string AllLogs(const RunningProgram& program) {
    std::string text;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(program.Folder() / "Viewer" / "Logs", error)) {
        std::ifstream file(entry.path(), std::ios::binary);
        text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return text;
}

// Waits for a log line matching the pattern in any thread's log.
bool WaitForLogMatch(const RunningProgram& program, const std::regex& pattern) {
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(60));
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::regex_search(AllLogs(program), pattern)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// Moves a form by its title bar so that its left edge lands at `left`.
void MoveFormTo(RunningProgram& program, const std::string& form, int left, int top) {
    const std::optional<ControlRectangle> r = program.Rectangle(form);
    ASSERT_TRUE(r);
    program.DragWith(1, r->left + r->width / 2, r->top + 8, left + r->width / 2, top + 8);
    apptest::WaitForRectangle(program, form, [&](const ControlRectangle& now) { return now.left == left; });
}

}  // namespace

TEST(PickToolsEndToEnd, TheDrillDrawsItsProbeAndProximityListsTheStructuresNearAClick) {
    RunningProgram program("pick-tools", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;

    // "Drill", then the origin and the destination picked on the heart in
    // the axial view, each after its "Select".
    ASSERT_TRUE(program.WaitForControl(kPanel + ".ButtonDrill")) << program.LogTail();
    apptest::RevealControlsPanel(program);
    ASSERT_FALSE(program.Rectangle(kDrill)) << "hidden until asked for";
    // A click lost on a loaded machine is made again, as a user would.
    ASSERT_TRUE(apptest::ClickUntilShown(program, kPanel + ".ButtonDrill", kDrill + ".OriginButton"))
        << program.LogTail();
    // Out of the axial view's way.
    MoveFormTo(program, kDrill, 1300, 100);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<Picture> before = apptest::TakeScreenshot(program);
    ASSERT_TRUE(before);
    ASSERT_TRUE(program.Click(kDrill + ".OriginButton")) << program.LogTail();
    program.ClickAt(670, 620);
    ASSERT_TRUE(program.Click(kDrill + ".DestinationButton")) << program.LogTail();
    program.ClickAt(750, 650);
    const ControlRectangle between{680, 625, 60, 20};
    const std::optional<Picture> after = apptest::ScreenshotWhen(
        program, [&](const Picture& p) { return apptest::ChangedPixels(*before, p, between) > 300; });
    ASSERT_TRUE(after);
    apptest::SavePng("end-to-end-pick-tools-drill.png", after->width, after->height, after->pixels);
    EXPECT_GT(apptest::ChangedPixels(*before, *after, between), 300) << "the probe between its ends";

    // "Report" lists what the probe passes; Shift and a click on the first
    // row show that structure, so that proximity has one to find.
    ASSERT_TRUE(program.Click(kDrill + ".DrillButton")) << program.LogTail();
    const std::string row = "Doc.DiagnosticForm.ScrollDiag.DiagText.DiagnosticLink";
    ASSERT_TRUE(program.WaitForControl(row)) << program.LogTail();
    const std::optional<ControlRectangle> first = program.Rectangle(row);
    ASSERT_TRUE(first);
    program.ClickHolding("shift", first->left + first->width / 2, first->top + first->height / 2);
    ASSERT_TRUE(apptest::SaveScreen(program, "end-to-end-pick-tools-drill-report.png"));

    // "Proximity" opens its form in the drill's place; with "Select" on, a
    // click on the shown structure, right of the report, lists it.
    apptest::RevealControlsPanel(program);
    ASSERT_TRUE(program.Click(kPanel + ".ButtonProximity")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kProximity + ".ButtonTrack")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl(kDrill, false)) << program.LogTail();
    MoveFormTo(program, kProximity, 1300, 100);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(program.Click(kProximity + ".ButtonTrack")) << program.LogTail();
    ASSERT_FALSE(program.Rectangle(kFirstRow)) << "no rows before a pick";
    program.ClickAt(830, 700);
    EXPECT_TRUE(program.WaitForControl(kFirstRow)) << program.LogTail();
    EXPECT_TRUE(WaitForLogMatch(program, std::regex(R"(Proximity: -?[0-9.]+\\-?[0-9.]+\\-?[0-9.]+\\1\.0+)")))
        << AllLogs(program);
    ASSERT_TRUE(apptest::SaveScreen(program, "end-to-end-pick-tools-proximity-rows.png"));
}
