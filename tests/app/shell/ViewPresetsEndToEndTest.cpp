// Turning on the 3D view and recalling a preset, as a user does in the
// program itself: after the agreement and the default dataset's chest the
// Controls panel's "3D" draws the 3D view beside the slice; the tool bar's
// "Presenter" opens the presentation form, whose "Create" keeps the supine
// view on F1; "Prone" turns the slice over, a second "Create" keeps that on
// F2, and F1 brings the supine slice back.
// Runs on an X server of its own, like the other tests that click through the X server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/shell/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using apptest::ChangedPixels;
using apptest::Picture;
using apptest::RunningProgram;
using testsupport::ControlRectangle;

const std::string kPanel = "Doc.OpacityForm";
const std::string kPresets = "Doc.PresentationForm";

bool Any(const Picture&) { return true; }

// Where the pointer rests between steps: clear of the slice and the forms.
constexpr int kRestX = 1700, kRestY = 150;

// The form's rectangle while it stands fully in the window, not slid away
// to its tab at the edge.
std::optional<ControlRectangle> OpenRectangle(const RunningProgram& program, const std::string& form) {
    const std::optional<ControlRectangle> r = program.Rectangle(form);
    if (!r || r->left + r->width > apptest::kProgramWidth) return std::nullopt;
    return r;
}

// Opens the docked form through `toggle` and pins it, as a user does, until
// it stays open with the pointer away from it: a click on a form still
// sliding is lost, and an unpinned form slides away to its tab at the edge,
// from where the pointer brings it back. The form's rectangle, or none
// after three tries.
std::optional<ControlRectangle> OpenPinned(RunningProgram& program, const std::string& toggle,
                                           const std::string& form, const std::string& shown) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<ControlRectangle> listed = program.Rectangle(form);
        if (!listed) {
            apptest::ReachToolBar(program);
            apptest::ClickUntilShown(program, toggle, shown);
            continue;
        }
        if (!OpenRectangle(program, form)) {
            program.MoveTo(apptest::kProgramWidth - 4, listed->top + 20);
            const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(10));
            while (!OpenRectangle(program, form) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (!apptest::WaitForSteadyRectangle(program, form) || !program.Click(form + ".ToggleAutoHideBox")) continue;
        program.MoveTo(kRestX, kRestY);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        if (const std::optional<ControlRectangle> steady = apptest::WaitForSteadyRectangle(program, form);
            steady && OpenRectangle(program, form))
            return steady;
    }
    return std::nullopt;
}

// Clicks `control` until the pixels of `region` change with the pointer
// away, at most three times: a click lost on a loaded machine is made
// again, as a user would. False when nothing changed.
bool ClickUntilRegionChanges(RunningProgram& program, const std::string& control, const ControlRectangle& region) {
    program.MoveTo(kRestX, kRestY);
    const std::optional<Picture> before = apptest::SteadyScreenshot(program, {region}, Any);
    if (!before) return false;
    return apptest::ClickUntil(program, control, [&] {
        program.MoveTo(kRestX, kRestY);
        const std::optional<Picture> now = apptest::TakeScreenshot(program);
        return now && ChangedPixels(*before, *now, region) > 20;
    });
}

// The chest started with the controls panel pinned, so that it stays in
// place while the mouse works elsewhere; the panel's rectangle, or none when
// a step failed (with a fatal failure).
std::optional<ControlRectangle> StartChestWithPinnedPanel(RunningProgram& program) {
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return std::nullopt;
    apptest::RevealControlsPanel(program);
    if (!program.Click(kPanel + ".ToggleAutoHideBox")) {
        ADD_FAILURE() << "the panel's pin " << program.LogTail();
        return std::nullopt;
    }
    return program.Rectangle(kPanel);
}

}  // namespace

TEST(ViewPresetsEndToEnd, TheControlsThreeDToggleDrawsTheThreeDViewRightOfTheSlice) {
    RunningProgram program("view-3d", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    const std::optional<ControlRectangle> panel = StartChestWithPinnedPanel(program);
    ASSERT_TRUE(panel);

    // Right of the axial slice's body outline, where the 3D view stands
    // beside it, above the panel.
    const ControlRectangle right{1045, 260, 170, panel->top - 300};
    const std::optional<Picture> before = apptest::SteadyScreenshot(program, {right}, Any);
    ASSERT_TRUE(before) << program.LogTail();
    apptest::SavePng("end-to-end-view-2d.png", before->width, before->height, before->pixels);
    ASSERT_TRUE(program.Click(kPanel + ".Button3D")) << program.LogTail();
    const std::optional<Picture> after = apptest::SteadyScreenshot(
        program, {right}, [&](const Picture& shot) { return ChangedPixels(*before, shot, right) > 2000; });
    ASSERT_TRUE(after) << program.LogTail();
    apptest::SavePng("end-to-end-view-3d.png", after->width, after->height, after->pixels);
    EXPECT_GT(ChangedPixels(*before, *after, right), 2000) << "the 3D view right of the slice";
}

TEST(ViewPresetsEndToEnd, PresenterKeepsTheSupineViewOnF1AndBringsItBackAfterProne) {
    RunningProgram program("view-presets", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    const std::optional<ControlRectangle> panel = StartChestWithPinnedPanel(program);
    ASSERT_TRUE(panel);

    // Pinned, the form stays out while the mouse works elsewhere; sliding
    // in, it would catch the next click on its way.
    const std::optional<ControlRectangle> form =
        OpenPinned(program, "Doc.SearchForm.TogglePresentation", kPresets, kPresets + ".ButtonCreate");
    ASSERT_TRUE(form) << "the presentation form open and pinned\n" << program.LogTail();
    // The slice in the middle of the window, clear of the forms at the left
    // edge and of the panel.
    const ControlRectangle slice{500, 250, 700, panel->top - 270};
    program.MoveTo(kRestX, kRestY);
    const std::optional<Picture> supine = apptest::SteadyScreenshot(program, {slice}, Any);
    ASSERT_TRUE(supine) << program.LogTail();
    apptest::SavePng("end-to-end-presets-supine.png", supine->width, supine->height, supine->pixels);
    // "Create" shows the new preset's hot key and title in the form.
    ASSERT_TRUE(ClickUntilRegionChanges(program, kPresets + ".ButtonCreate", *form))
        << "the supine preset is created\n" << program.LogTail();

    ASSERT_TRUE(program.Click(kPanel + ".ButtonProne")) << program.LogTail();
    program.MoveTo(kRestX, kRestY);
    const std::optional<Picture> prone = apptest::SteadyScreenshot(
        program, {slice}, [&](const Picture& shot) { return ChangedPixels(*supine, shot, slice) > 5000; });
    ASSERT_TRUE(prone) << program.LogTail();
    apptest::SavePng("end-to-end-presets-prone.png", prone->width, prone->height, prone->pixels);
    ASSERT_GT(ChangedPixels(*supine, *prone, slice), 5000) << "the slice turned over";
    ASSERT_TRUE(ClickUntilRegionChanges(program, kPresets + ".ButtonCreate", *form))
        << "the prone preset is created\n" << program.LogTail();

    program.MoveTo(kRestX, kRestY);
    program.Keys("F1");
    const std::optional<Picture> recalled = apptest::SteadyScreenshot(
        program, {slice}, [&](const Picture& shot) { return ChangedPixels(*supine, shot, slice) < 200; });
    ASSERT_TRUE(recalled) << program.LogTail();
    apptest::SavePng("end-to-end-presets-recalled.png", recalled->width, recalled->height, recalled->pixels);
    EXPECT_LT(ChangedPixels(*supine, *recalled, slice), 200) << "F1 shows the supine slice again";
}

namespace {

// The program's CPU time so far in seconds (user and system), read from
// /proc for the process whose executable lies in the program's folder;
// empty when none is found.
std::optional<double> ProgramCpuSeconds(const RunningProgram& program) {
    const std::string folder = fs::weakly_canonical(program.Folder()).string();
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code error;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
        if (error || exe.string().rfind(folder, 0) != 0) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // Fields after the command's closing parenthesis: utime is the 12th,
        // stime the 13th.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 1; i <= 13 && fields >> field; ++i)
            if (i >= 12) ticks += std::stod(field);
        return ticks / double(sysconf(_SC_CLK_TCK));
    }
    return std::nullopt;
}

}  // namespace

// With nothing changing, the program waits for input instead of drawing the
// same picture again: the 3D view left alone keeps its picture exactly.
// The run prints the program's CPU time per second over ten idle seconds
// (the figure the idle wait is about; not asserted, it depends on the
// machine).
TEST(ViewPresetsEndToEnd, TheThreeDViewLeftAloneKeepsItsPictureWhileTheProgramRests) {
    RunningProgram program("view-3d-idle", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    const std::optional<ControlRectangle> panel = StartChestWithPinnedPanel(program);
    ASSERT_TRUE(panel);
    const ControlRectangle right{1045, 260, 170, panel->top - 300};
    const std::optional<Picture> before = apptest::SteadyScreenshot(program, {right}, Any);
    ASSERT_TRUE(before) << program.LogTail();
    ASSERT_TRUE(program.Click(kPanel + ".Button3D")) << program.LogTail();
    program.MoveTo(kRestX, kRestY);
    const std::optional<Picture> shown = apptest::SteadyScreenshot(
        program, {right}, [&](const Picture& shot) { return ChangedPixels(*before, shot, right) > 2000; });
    ASSERT_TRUE(shown) << program.LogTail();

    apptest::SavePng("end-to-end-idle-shown.png", shown->width, shown->height, shown->pixels);

    // The structures still loading beside the first 3D frames change the
    // view for a while; the picture kept is the one the rest starts with.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::optional<Picture> rested = apptest::SteadyScreenshot(program, {right}, Any);
    ASSERT_TRUE(rested) << program.LogTail();
    apptest::SavePng("end-to-end-idle-rested.png", rested->width, rested->height, rested->pixels);
    const std::optional<double> start = ProgramCpuSeconds(program);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const std::optional<double> end = ProgramCpuSeconds(program);
    ASSERT_TRUE(start && end) << "the program's process";
    const double perSecond = (*end - *start) / 10.0;
    std::printf("Idle CPU with the 3D view shown: %.3f CPU-seconds per second\n", perSecond);
    ::testing::Test::RecordProperty("IdleCpuPerSecond", std::to_string(perSecond));

    const std::optional<Picture> later = apptest::TakeScreenshot(program);
    ASSERT_TRUE(later) << program.LogTail();
    apptest::SavePng("end-to-end-idle-later.png", later->width, later->height, later->pixels);
    // Only the 3D view: the docked forms left unpinned slide away on their
    // own clock meanwhile, as they should. The screenshot draws afresh: what
    // the window kept is what a new frame draws.
    EXPECT_EQ(ChangedPixels(*rested, *later, right, 0), 0) << "the 3D view's picture kept exactly";
}
