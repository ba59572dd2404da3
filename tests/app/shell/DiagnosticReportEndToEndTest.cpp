// The structure report as a user reaches it in the program itself: after the
// agreement and the default dataset's chest, the main controls panel's "QUV"
// opens the areas-of-interest strip; an outline drawn over the heart in the
// axial view, then the strip's "Report", brings up the report form with the
// heart's heading and entry, and the report's text is on the X clipboard,
// where another program (xclip) reads it. Runs on an X server of its own, like the other tests
// that click through the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/shell/RunningProgram.h"
#include "support/LogCapture.h"
#include "support/XClipboardLock.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;
using apptest::StartChest;
using testsupport::ControlRectangle;

const std::string kPanel = "Doc.OpacityForm";
const std::string kAreas = "Doc.AreaOfInterestForm";
const std::string kReport = "Doc.DiagnosticForm";

// The default dataset files every structure under one heading, with the
// phrase "The <name> is unremarkable."; the heart is not paired.
const std::string kHeartSection = "\r\nFindings\r\n";
const std::string kHeartEntry = "\tThe heart is unremarkable.\r\n";

// Another program takes the clipboard with `text`; it gives it up (and
// ends) when the next owner takes it, after two minutes at the latest.
void PutOnClipboard(const std::string& text) {
    apptest::Run("printf '%s' '" + text +
                 "' | timeout 120 xclip -quiet -i -selection clipboard >/dev/null 2>&1 &");
}

// Reads the clipboard until it holds a text that `accept` takes; the last
// text read after a minute.
template <typename Accept>
std::string ClipboardWhen(Accept accept) {
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(60));
    std::string text = testsupport::ReadClipboardWithXclip();
    while (!accept(text) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        text = testsupport::ReadClipboardWithXclip();
    }
    return text;
}

// The report's header, then the heading, then the heart's entry in its
// section (entries follow their heading without a blank line).
bool HoldsTheHeart(const std::string& text) {
    const std::size_t section = text.find(kHeartSection), entry = text.find(kHeartEntry);
    return text.rfind("Strelvane Report (QUV) \r\n", 0) == 0 && section != std::string::npos &&
           entry != std::string::npos && section < entry &&
           text.find("\r\n\r\n", section + kHeartSection.size()) > entry;
}

}  // namespace

TEST(DiagnosticReportEndToEnd, AnOutlineOverTheHeartAndReportListTheHeartAndPutTheReportOnTheClipboard) {
    testsupport::XClipboardLock clipboardLock;
    RunningProgram program("diagnostic-report", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;

    ASSERT_TRUE(program.WaitForControl(kPanel + ".ButtonAOI")) << program.LogTail();
    apptest::RevealControlsPanel(program);
    // A click lost on a loaded machine is made again, as a user would.
    ASSERT_TRUE(apptest::ClickUntilShown(program, kPanel + ".ButtonAOI", kAreas + ".SubmitButton"))
        << program.LogTail();
    ASSERT_FALSE(program.Rectangle(kReport)) << "no report before an area";

    // An outline inside the heart's cross-section in the axial view (the
    // bright disc in front of the spine, between the lungs).
    apptest::OutlineWithTheMouse({{668, 612}, {716, 612}, {716, 654}, {668, 654}, {668, 616}});
    ASSERT_TRUE(program.WaitForWorkerLine("Start: AreaOfInterestForm::AreaCreatedCallback")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kReport)) << program.LogTail();

    // The form's first report reaches the clipboard: the X server has the
    // program as its owner before another program takes it (a request
    // still on its way would take the clipboard back from it).
    ASSERT_TRUE(HoldsTheHeart(ClipboardWhen(HoldsTheHeart))) << program.LogTail();
    // Another program owns the clipboard now: only the report that "Report"
    // recreates can put the heart back on it.
    PutOnClipboard("not the report");
    ASSERT_EQ(ClipboardWhen([](const std::string& t) { return t == "not the report"; }), "not the report");
    // The header, the heart's entry under its heading (the lungs, whose
    // shapes reach under the heart in this dataset, may be listed beside
    // it), then the attribution. A click lost on a loaded machine is made
    // again, as a user would.
    std::string report;
    ASSERT_TRUE(apptest::ClickUntil(
        program, kAreas + ".SubmitButton",
        [&report] { return HoldsTheHeart(report = testsupport::ReadClipboardWithXclip()); },
        std::chrono::seconds(30)))
        << "the clipboard holds: " << report << "\n" << program.LogTail();
    for (const char* twice : {"left left", "right right"})
        EXPECT_EQ(report.find(twice), std::string::npos) << "a side said twice: " << report;
    const std::string attribution =
        "\r\n (Report compiled by the Velkora Viewer from its anatomy reference data)";
    EXPECT_TRUE(report.size() > attribution.size() &&
                report.compare(report.size() - attribution.size(), attribution.size(), attribution) == 0)
        << "the attribution ends the clipboard's text: " << report;

    // The form shows the heading row and the heart's entry row, drawn.
    const std::string heading = apptest::WaitForShownPath(program, kReport + ".", ".DiagnosticHeading.LabelHeading");
    const std::string entry = apptest::WaitForShownPath(program, kReport + ".", ".DiagnosticLink.LabelLink");
    ASSERT_FALSE(heading.empty()) << program.LogTail();
    ASSERT_FALSE(entry.empty()) << program.LogTail();
    const std::optional<ControlRectangle> headingPlace = apptest::WaitForSteadyRectangle(program, heading);
    const std::optional<ControlRectangle> entryPlace = apptest::WaitForSteadyRectangle(program, entry);
    ASSERT_TRUE(headingPlace && entryPlace);
    EXPECT_LT(headingPlace->top, entryPlace->top) << "the heading above its entry";
    program.MoveTo(200, 1000);
    const std::optional<Picture> shown = apptest::TakeScreenshot(program);
    ASSERT_TRUE(shown) << program.LogTail();
    apptest::SavePng("end-to-end-diagnostic-report.png", shown->width, shown->height, shown->pixels);
    // Text in both labels: pixels unlike the label's own corner.
    for (const ControlRectangle& r : {*headingPlace, *entryPlace})
        EXPECT_GT(apptest::DifferingFrom(*shown, r, shown->At(r.left + 1, r.top + 1)), 20) << "text drawn";
}
