// The capture card as a user tries it: the program started with the
// stand-in card library named, its picture switched on with "Overlay",
// shrunk through "Overlay Settings", replaced by the moving test card when
// the signal goes; and without the library, no card and "Overlay" greyed.
// Runs on an X server of its own, like the other tests that click through the X server
// (src/app/CMakeLists.txt).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/shell/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;
using testsupport::ControlRectangle;
using Clock = std::chrono::steady_clock;

constexpr const char* kButton = "Doc.SearchForm.CaptureButton";
// A tool-bar toggle that is never greyed, for comparison.
constexpr const char* kImportButton = "Doc.SearchForm.PACSPreviewButton";

// The card's script: 1280 x 720 at 30 frames a second, the signal lost 6 s
// after the card starts (the stand-in counts from the start of the capture,
// which the program makes while it starts up). The program's start, the
// agreement and the clicks before the picture take about that long on a
// loaded machine, so the signal comes and goes: lost for 10 s of every
// 20 s from 6 s on. Each step that needs the picture, or its absence, waits
// at most one such spell, however late it comes.
std::string CardScript() {
    std::ostringstream script;
    script << "size 1280 720\nrate 30\n";
    for (int lossAtMs = 6000; lossAtMs <= 186000; lossAtMs += 20000) script << "nosignal " << lossAtMs << " 10000\n";
    return script.str();
}
constexpr double kFirstLossSeconds = 6.0;

// The stand-in's picture: eight bars across, over its upper three quarters.
bool IsRed(const testsupport::Rgba& p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool IsYellow(const testsupport::Rgba& p) { return p.r > 200 && p.g > 200 && p.b < 60; }
bool IsCyan(const testsupport::Rgba& p) { return p.r < 60 && p.g > 200 && p.b > 200; }
bool IsBlue(const testsupport::Rgba& p) { return p.b > 200 && p.r < 60 && p.g < 60; }

// At 1280 pixels each bar is 160 wide: yellow is the second, cyan the
// third, both left of the body-area selection in the middle.
bool ShowsTheBars(const Picture& shot) { return IsYellow(shot.At(240, 500)) && IsCyan(shot.At(370, 500)); }
// 300 wide, bars of 37.5: red at about 205, blue at 240 where yellow was.
bool ShowsTheShrunkBars(const Picture& shot) { return IsRed(shot.At(205, 500)) && IsBlue(shot.At(240, 500)); }

std::string FileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A toggle's caption is white while it can be pressed and grey (128) while
// it is greyed; its picture sits above the caption's line. Counts the
// caption line's white pixels.
int WhiteCaptionPixels(const Picture& shot, const ControlRectangle& button) {
    int white = 0;
    for (int y = button.top + button.height * 2 / 3; y < button.top + button.height; ++y)
        for (int x = button.left; x < button.left + button.width; ++x) {
            const testsupport::Rgba p = shot.At(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
        }
    return white;
}

// The same for the caption's grey: channels alike, about 128.
int GreyCaptionPixels(const Picture& shot, const ControlRectangle& button) {
    int grey = 0;
    for (int y = button.top + button.height * 2 / 3; y < button.top + button.height; ++y)
        for (int x = button.left; x < button.left + button.width; ++x) {
            const testsupport::Rgba p = shot.At(x, y);
            if (std::abs(p.r - 128) < 16 && std::abs(p.g - 128) < 16 && std::abs(p.b - 128) < 16) ++grey;
        }
    return grey;
}

// The tool bar shown with the mouse on its top edge left of the "Overlay"
// toggle, where no button's caption lights up under it; the rectangles of
// "Overlay" and "Import" once a screenshot shows them.
struct ToolBarShot {
    Picture shot;
    ControlRectangle overlay, import;
};

std::optional<ToolBarShot> ShootToolBar(RunningProgram& program) {
    apptest::ReachToolBar(program);
    const std::optional<ControlRectangle> overlay = program.Rectangle(kButton);
    const std::optional<ControlRectangle> import = program.Rectangle(kImportButton);
    if (!overlay || !import) return std::nullopt;
    program.MoveTo(overlay->left - 40, 1);
    program.MoveTo(overlay->left - 41, 0);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(500)));
    const std::optional<Picture> shot = apptest::TakeScreenshot(program);
    if (!shot) return std::nullopt;
    return ToolBarShot{*shot, *overlay, *import};
}

}  // namespace

TEST(CaptureCardEndToEnd, TheOverlayShowsTheCardsPictureItsFormShrinksItAndTheTestCardFollowsTheSignal) {
    const fs::path script = fs::current_path() / "capture-card-script.txt";
    std::ofstream(script) << CardScript();
    // The card starts after this, so its signal cannot go before 6 s from
    // here.
    const Clock::time_point launched = Clock::now();
    RunningProgram program("capture-card",
                           {std::string("VELKORA_CAPTURE_LIBRARY=") + VELKORA_RGBX_LIBRARY,
                            "VELKORA_RGBX_SCRIPT=" + script.string()},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Using RGB-Pro")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kButton)) << program.LogTail();
    // The settings file was written at the start with the card's size.
    EXPECT_EQ(FileText(program.Folder() / "OverlaySettings.xml"),
              "<Settings Left=\"0\" Top=\"0\" OutputWidth=\"1280\" OutputHeight=\"720\" InputWidth=\"1280\" "
              "InputHeight=\"720\"/>\n");

    // With a card found "Overlay" can be pressed: its caption is as white as
    // that of "Import" beside it.
    const std::optional<ToolBarShot> bar = ShootToolBar(program);
    ASSERT_TRUE(bar) << program.LogTail();
    apptest::SavePng("end-to-end-capture-card-tool-bar.png", bar->shot.width, bar->shot.height, bar->shot.pixels);
    EXPECT_GT(WhiteCaptionPixels(bar->shot, bar->overlay), 20);
    EXPECT_GT(WhiteCaptionPixels(bar->shot, bar->import), 20);

    apptest::ReachToolBar(program);
    ASSERT_TRUE(program.Click(kButton)) << program.LogTail();
    const std::optional<Picture> shown = apptest::ScreenshotWhen(program, ShowsTheBars);
    ASSERT_TRUE(shown && ShowsTheBars(*shown)) << program.LogTail();
    apptest::SavePng("end-to-end-capture-card-overlay.png", shown->width, shown->height, shown->pixels);
    EXPECT_FALSE(IsYellow(shown->At(240, 600))) << "the counter's blocks below the bars";

    // The button's menu: three entries one line high (a third of the
    // button's height) from where it was clicked; the third opens the form.
    apptest::ReachToolBar(program);
    const std::optional<ControlRectangle> button = program.Rectangle(kButton);
    ASSERT_TRUE(button);
    const int x = button->left + button->width / 2, y = button->top + button->height / 2;
    const int line = button->height / 3;
    program.ClickAt(x, y, 1, 3);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(800)));
    program.ClickAt(x + 30, y + 3 + 2 * line + line / 2);
    ASSERT_TRUE(program.WaitForControl("Doc.CaptureForm")) << program.LogTail();
    ASSERT_TRUE(program.TypeInto("Doc.CaptureForm.OutputWidth", "End BackSpace BackSpace BackSpace BackSpace 3 0 0"))
        << program.LogTail();
    bool written = false;
    for (int i = 0; i < 100 && !written; ++i) {
        written = FileText(program.Folder() / "OverlaySettings.xml").find("OutputWidth=\"300\"") != std::string::npos;
        if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(written) << FileText(program.Folder() / "OverlaySettings.xml");
    const std::optional<Picture> shrunk = apptest::ScreenshotWhen(program, ShowsTheShrunkBars);
    ASSERT_TRUE(shrunk && ShowsTheShrunkBars(*shrunk)) << program.LogTail();
    apptest::SavePng("end-to-end-capture-card-shrunk.png", shrunk->width, shrunk->height, shrunk->pixels);
    EXPECT_FALSE(IsCyan(shrunk->At(370, 500))) << "nothing of the picture right of 300";

    // Without a signal the bars go and the test card shows: turning the
    // overlay off takes away a card-sized patch of pixels. The tool bar is
    // shown in both shots; the first is the first one without the bars.
    apptest::ReachToolBar(program);
    const std::optional<Picture> on =
        apptest::ScreenshotWhen(program, [](const Picture& shot) { return !ShowsTheShrunkBars(shot); });
    ASSERT_TRUE(on && !ShowsTheShrunkBars(*on)) << "the signal never went\n" << program.LogTail();
    const double lostAfter = std::chrono::duration<double>(Clock::now() - launched).count();
    EXPECT_GE(lostAfter, kFirstLossSeconds) << "the picture went before the signal did";
    apptest::SavePng("end-to-end-capture-card-no-signal.png", on->width, on->height, on->pixels);
    ASSERT_TRUE(program.Click(kButton)) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    const std::optional<Picture> off = apptest::TakeScreenshot(program);
    ASSERT_TRUE(off);
    EXPECT_FALSE(ShowsTheShrunkBars(*off)) << "the overlay is off";
    const int changed = apptest::ChangedPixels(*on, *off, ControlRectangle{0, 0, on->width, on->height});
    // The test card is 150 x 164 (it may have jumped between the shots);
    // the button's own picture changes too.
    EXPECT_GT(changed, 2000);
    EXPECT_LT(changed, 2 * 150 * 164 + 10000);
}

TEST(CaptureCardEndToEnd, WithoutTheLibraryNoCardIsFoundAndOverlayIsGreyed) {
    RunningProgram program("capture-card-none", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("No Capture Devices found")) << program.LogTail();
    EXPECT_EQ(program.Log().find("Using RGB-Pro"), std::string::npos);
    EXPECT_FALSE(fs::exists(program.Folder() / "OverlaySettings.xml"));

    // The tool bar as a user sees it: "Overlay" greyed, its caption grey
    // where "Import" beside it is white.
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kButton)) << program.LogTail();
    const std::optional<ToolBarShot> bar = ShootToolBar(program);
    ASSERT_TRUE(bar) << program.LogTail();
    apptest::SavePng("end-to-end-capture-card-greyed.png", bar->shot.width, bar->shot.height, bar->shot.pixels);
    EXPECT_EQ(WhiteCaptionPixels(bar->shot, bar->overlay), 0);
    EXPECT_GT(GreyCaptionPixels(bar->shot, bar->overlay), 20);
    EXPECT_GT(WhiteCaptionPixels(bar->shot, bar->import), 20);

    // Pressing it does nothing: no picture comes.
    ASSERT_TRUE(program.Click(kButton)) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    const std::optional<ToolBarShot> after = ShootToolBar(program);
    ASSERT_TRUE(after);
    EXPECT_EQ(WhiteCaptionPixels(after->shot, after->overlay), 0) << "still greyed";
}
