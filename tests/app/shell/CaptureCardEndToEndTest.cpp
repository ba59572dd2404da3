// The capture card as a user tries it: the program started with the
// stand-in card library named, its picture switched on with "Overlay",
// shrunk through "Overlay Settings", replaced by the moving test card when
// the signal goes; and without the library, no card. Run alone like the
// other tests that click through the X server (src/app/CMakeLists.txt).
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

constexpr const char* kButton = "Doc.SearchForm.CaptureButton";

// The stand-in's picture: eight bars across, over its upper three quarters.
bool IsRed(const testsupport::Rgba& p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool IsYellow(const testsupport::Rgba& p) { return p.r > 200 && p.g > 200 && p.b < 60; }
bool IsCyan(const testsupport::Rgba& p) { return p.r < 60 && p.g > 200 && p.b > 200; }
bool IsBlue(const testsupport::Rgba& p) { return p.b > 200 && p.r < 60 && p.g < 60; }

std::string FileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

TEST(CaptureCardEndToEnd, TheOverlayShowsTheCardsPictureItsFormShrinksItAndTheTestCardFollowsTheSignal) {
    const fs::path script = fs::current_path() / "capture-card-script.txt";
    // The signal goes 40 s after the card starts: long enough for the steps
    // before to see the picture even in a slow build.
    std::ofstream(script) << "size 1280 720\nrate 30\nnosignal 40000 1000000\n";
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

    // At 1280 pixels each bar is 160 wide: yellow is the second, cyan the
    // third, both left of the body-area selection in the middle.
    apptest::ReachToolBar(program);
    ASSERT_TRUE(program.Click(kButton)) << program.LogTail();
    const std::optional<Picture> shown = apptest::ScreenshotWhen(
        program, [](const Picture& shot) { return IsYellow(shot.At(240, 500)); });
    ASSERT_TRUE(shown) << program.LogTail();
    apptest::SavePng("end-to-end-capture-card-overlay.png", shown->width, shown->height, shown->pixels);
    EXPECT_TRUE(IsYellow(shown->At(240, 500)));
    EXPECT_TRUE(IsCyan(shown->At(370, 500)));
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
    // 300 wide, bars of 37.5: red at about 205, blue at 240 where yellow was.
    const std::optional<Picture> shrunk = apptest::ScreenshotWhen(
        program, [](const Picture& shot) { return IsRed(shot.At(205, 500)) && IsBlue(shot.At(240, 500)); });
    ASSERT_TRUE(shrunk) << program.LogTail();
    apptest::SavePng("end-to-end-capture-card-shrunk.png", shrunk->width, shrunk->height, shrunk->pixels);
    EXPECT_TRUE(IsRed(shrunk->At(205, 500)));
    EXPECT_TRUE(IsBlue(shrunk->At(240, 500)));
    EXPECT_FALSE(IsCyan(shrunk->At(370, 500))) << "nothing of the picture right of 300";

    // Without a signal the bars go and the test card shows: turning the
    // overlay off takes away a card-sized patch of pixels.
    std::optional<Picture> card;
    for (int i = 0; i < 90 && !card; ++i) {
        std::optional<Picture> shot = apptest::TakeScreenshot(program);
        if (shot && !IsRed(shot->At(205, 500))) card = shot;
        else std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    ASSERT_TRUE(card) << "the signal never went\n" << program.LogTail();
    apptest::ReachToolBar(program);
    const std::optional<Picture> on = apptest::TakeScreenshot(program);
    ASSERT_TRUE(on);
    apptest::SavePng("end-to-end-capture-card-no-signal.png", on->width, on->height, on->pixels);
    ASSERT_TRUE(program.Click(kButton)) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    const std::optional<Picture> off = apptest::TakeScreenshot(program);
    ASSERT_TRUE(off);
    const int changed = apptest::ChangedPixels(*on, *off, ControlRectangle{0, 0, on->width, on->height});
    // The test card is 150 x 164 (it may have jumped between the shots);
    // the button's own picture changes too.
    EXPECT_GT(changed, 2000);
    EXPECT_LT(changed, 2 * 150 * 164 + 10000);
}

TEST(CaptureCardEndToEnd, WithoutTheLibraryNoCardIsFoundAndOverlayDoesNothing) {
    RunningProgram program("capture-card-none");
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("No Capture Devices found")) << program.LogTail();
    EXPECT_EQ(program.Log().find("Using RGB-Pro"), std::string::npos);
    EXPECT_FALSE(fs::exists(program.Folder() / "OverlaySettings.xml"));
}
