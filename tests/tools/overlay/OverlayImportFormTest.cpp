// The overlay import: a 400 x 300 picture written by the test, loaded into
// the window's overlay at (W - 400, H - 300), scale 1, strength 0, opacity
// 1, visible, with the text boxes showing it; the text boxes' filters and
// clamps; "Open" disabled while the dialog runs; a vanished or unloadable
// file changing nothing; and a second picture resetting every value.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/paths/NativePath.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/textures/TextureHandle.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureControl.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/dialogs/OpenFileDialog.h"
#include "support/PngWriter.h"
#include "tools/overlay/OverlayImportForm.h"
#include "tools/overlay/OverlaySettings.h"
#include "tools/support/ChestToolFixture.h"

namespace {

using tooltest::ChestToolFixture;

// Holds an import form inside the chest tool scene and the helpers to write pictures and type into
// its boxes. The form's results are read from TheOverlaySettings, a global the form and the tests
// share, and tests either call FinishImportFile directly or go through the scripted dialog, the
// worker and the render queue.
class OverlayFormTest : public ChestToolFixture {
protected:
    void SetUp() override {
        ChestToolFixture::SetUp();
        // The settings outlive a test, so they are set to their defaults here and again in
        // TearDown.
        TheOverlaySettings.Set(OverlaySettings());
        // What the scene's set-up queued, so the form's own tasks stand alone.
        RenderTaskQueue::RunAll();
        form = std::make_shared<OverlayImportForm>("OverlayImportForm", 200, 200, 300, 300);
        root->AddChild(form);
    }
    void TearDown() override {
        // Takes back the scripted dialogs a test may have installed, so the next one doesn't
        // inherit their answers or their callback.
        platform::UseSystemFileDialogs();
        // Tasks still waiting run while the form and the scene exist. The default settings then
        // drop the reference to the last overlay image, before the base class takes the scene
        // down.
        RenderTaskQueue::RunAll();
        TheOverlaySettings.Set(OverlaySettings());
        form.reset();
        ChestToolFixture::TearDown();
    }

    // Writes a one-coloured PNG of w x h pixels into the working directory and returns its path
    // with a backslash, the form the program uses; ToNativePath turns it into one the file system
    // can open. The stream is a temporary, so the file is closed and complete when the path is
    // returned.
    static String WritePicture(const std::string& name, int w, int h) {
        std::vector<testsupport::Rgba> pixels(std::size_t(w * h), testsupport::Rgba{200, 120, 40, 255});
        const std::vector<std::uint8_t> png = testsupport::MakePng(w, h, pixels);
        const String path = WorkingDirectory + "\\" + name;
        std::ofstream(ToNativePath(path), std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                  std::streamsize(png.size()));
        return path;
    }

    // Types one character into the box as the keyboard does; whether the
    // box took it.
    static bool Type(const std::shared_ptr<TextBox>& box, const std::string& text) {
        bool taken = true;
        // OnKey stands before "&& taken" on purpose: the other way round, one refused character
        // would keep the rest from being typed. The result is false if at least one character was
        // refused.
        for (char c : text) taken = box->OnKey(c) && taken;
        return taken;
    }
    // Empties the box first, because typing would otherwise add to the value it shows. The text
    // takes effect through the box's key handling, as a user's typing would.
    static void Retype(const std::shared_ptr<TextBox>& box, const std::string& text) {
        box->SetText("");
        Type(box, text);
    }

    // The texts in the order left, top, scale, strength, opacity, which the expected lists in the
    // tests have to follow.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : {form->textBoxLeft, form->textBoxTop, form->textBoxScale, form->textBoxStrength,
                                form->textBoxOpacity})
            texts.push_back(box->GetText());
        return texts;
    }

    std::shared_ptr<OverlayImportForm> form;
};

// A window size and the overlay position expected for a 400 x 300 picture in it.
struct WindowCase {
    std::string name;
    int width, height;
    float left, top;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class OverlayWindowSizes : public OverlayFormTest, public ::testing::WithParamInterface<WindowCase> {};

// Imports one picture and checks both ends: the settings the drawing uses and the controls the
// user sees. The boxes show the position as whole numbers and the other values with two decimals.
TEST_P(OverlayWindowSizes, APictureLiesWholeWithItsCentreAtTheWindowLessItsSize) {
    const WindowCase& c = GetParam();
    GL::ResizeWindow(c.width, c.height);
    const String path = WritePicture("overlay.png", 400, 300);
    EXPECT_FALSE(form->IsEditing());
    // Disabled by hand, as pressing "Open" would leave it, to show that finishing the import
    // enables it again.
    form->buttonLoad->disabled = true;
    form->FinishImportFile(path);

    const OverlaySettings o = TheOverlaySettings.Copy();
    EXPECT_EQ(o.OverlayCenterX, c.left);
    EXPECT_EQ(o.OverlayCenterY, c.top);
    EXPECT_EQ(o.OverlayWidth, 400.0f);
    EXPECT_EQ(o.OverlayHeight, 300.0f);
    EXPECT_EQ(o.OverlayScale, 1.0f);
    EXPECT_EQ(o.OverlayStrength, 0.0f);
    EXPECT_EQ(o.OverlayOpacity, 1.0f);
    EXPECT_TRUE(o.OverlayEnabled);
    ASSERT_TRUE(o.OverlayImage);
    EXPECT_EQ(o.OverlayImage->GetName(), path);
    EXPECT_NE(o.OverlayImage->GetId(), 0u);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{std::to_string(int(c.left)), std::to_string(int(c.top)), "1.00",
                                                    "0.00", "1.00"}));
    EXPECT_TRUE(form->buttonImport->IsChecked());
    EXPECT_TRUE(form->IsEditing());
    EXPECT_FALSE(form->IsHidden());
    EXPECT_FALSE(form->textBoxScale->IsHidden());
    EXPECT_FALSE(form->buttonLoad->disabled);
    EXPECT_EQ(form->image->GetPath(), path);
}

// The position is the window less the picture: 1920 - 400 = 1520 and 1080 - 300 = 780. In the
// second case the width of 1003 counts as 1000, so 1000 - 400 = 600 and 700 - 300 = 400.
INSTANTIATE_TEST_SUITE_P(Windows, OverlayWindowSizes,
                         ::testing::Values(WindowCase{"FullHd", 1920, 1080, 1520, 780},
                                           WindowCase{"WidthRoundedDownToFour", 1003, 700, 600, 400}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

// Before a picture is loaded, the controls that edit it must be hidden. A sample of each kind is
// looked at, and a failure names the control.
TEST_F(OverlayFormTest, AtFirstOnlyOpenIsShown) {
    EXPECT_FALSE(form->buttonLoad->IsHidden());
    for (const std::shared_ptr<Control>& control :
         std::vector<std::shared_ptr<Control>>{form->buttonImport, form->buttonOnTop, form->textBoxLeft,
                                               form->sliderOpacity, form->image, form->labelScale})
        EXPECT_TRUE(control->IsHidden()) << control->name;
}

// A text typed into the scale box and the scale it must give.
struct ScaleText {
    std::string text;
    float scale;
};
void PrintTo(const ScaleText& c, std::ostream* os) { *os << "\"" << c.text << "\""; }

class OverlayScaleTexts : public OverlayFormTest, public ::testing::WithParamInterface<ScaleText> {};

// The clamp applies to the stored setting. "9" is cut to 4 and "0.1" raised to 0.25; a lone "."
// doesn't parse, counts as 0 and so ends at 0.25 as well, while "2.5" passes unchanged.
TEST_P(OverlayScaleTexts, AreClampedToAQuarterToFour) {
    form->FinishImportFile(WritePicture("scale.png", 40, 30));
    Retype(form->textBoxScale, GetParam().text);
    EXPECT_EQ(TheOverlaySettings.Copy().OverlayScale, GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(Texts, OverlayScaleTexts,
                         ::testing::Values(ScaleText{"9", 4.0f}, ScaleText{".", 0.25f}, ScaleText{"2.5", 2.5f},
                                           ScaleText{"0.1", 0.25f}),
                         [](const ::testing::TestParamInfo<ScaleText>& info) {
                             std::string name;
                             // A test name may not contain a full stop, so it is spelled out:
                             // "2.5" becomes "Scale2Point5" and "." becomes "ScalePoint".
                             for (char c : info.param.text) name += c == '.' ? std::string("Point") : std::string(1, c);
                             return "Scale" + name;
                         });

// Positions take negative numbers and aren't clamped here, while a strength of 7 is cut to 1. The
// scale box isn't touched, so its value of 1 shows that typing in one box leaves the others'
// values alone.
TEST_F(OverlayFormTest, TheTextBoxesWriteEveryValueAndUnparsedTextCountsAsZero) {
    form->FinishImportFile(WritePicture("texts.png", 40, 30));
    Retype(form->textBoxLeft, "-12");
    Retype(form->textBoxTop, "345");
    Retype(form->textBoxStrength, "7");
    Retype(form->textBoxOpacity, ".");
    const OverlaySettings o = TheOverlaySettings.Copy();
    EXPECT_EQ(o.OverlayCenterX, -12.0f);
    EXPECT_EQ(o.OverlayCenterY, 345.0f);
    EXPECT_EQ(o.OverlayStrength, 1.0f);
    EXPECT_EQ(o.OverlayOpacity, 0.0f);
    EXPECT_EQ(o.OverlayScale, 1.0f);
}

// The position boxes hold whole numbers and so refuse a full stop; the fraction boxes refuse a
// minus, as their ranges start at 0 or above. A refused character must leave no trace, hence the
// check of the exact text afterwards.
TEST_F(OverlayFormTest, TheFiltersTakeMinusForPositionsAndAFullStopForFractions) {
    form->textBoxLeft->SetText("");
    EXPECT_FALSE(Type(form->textBoxLeft, "."));
    EXPECT_TRUE(Type(form->textBoxLeft, "-5"));
    EXPECT_EQ(form->textBoxLeft->GetText(), "-5");
    form->textBoxTop->SetText("");
    EXPECT_FALSE(Type(form->textBoxTop, "."));
    form->textBoxScale->SetText("");
    EXPECT_FALSE(Type(form->textBoxScale, "-"));
    EXPECT_TRUE(Type(form->textBoxScale, "0.5"));
    EXPECT_EQ(form->textBoxScale->GetText(), "0.5");
    EXPECT_FALSE(Type(form->textBoxOpacity, "x"));
}

TEST_F(OverlayFormTest, TheSlidersShowTheirValuesInTheBoxes) {
    form->FinishImportFile(WritePicture("sliders.png", 40, 30));
    // A slider position runs from 0 to 1 over the value's range, so position 1 is the largest
    // scale, 4.
    form->sliderScale->SetPosition(1.0f, true);
    form->sliderStrength->SetPosition(0.123456f, true);
    EXPECT_EQ(TheOverlaySettings.Copy().OverlayScale, 4.0f);
    // The box rounds what it shows to two decimals: 0.123456 appears as "0.12".
    EXPECT_EQ(form->textBoxScale->GetText(), "4.00");
    EXPECT_EQ(form->textBoxStrength->GetText(), "0.12");
}

// Follows "Open" over its two queues: pressing it starts a worker task that runs the dialog, and
// the chosen file is then loaded by a render task. The button has to stay disabled from the press
// until the picture is in.
TEST_F(OverlayFormTest, OpenIsDisabledWhileTheDialogRunsAndAChosenPictureIsLoadedByARenderTask) {
    const String path = WritePicture("chosen.png", 400, 300);
    bool disabledMeanwhile = false;
    // The callback runs while the scripted dialog is open. It updates the form, which must not
    // enable the button early, and presses "Open" again, which must not queue a second dialog.
    platform::UseScriptedFileDialogs({std::string(ToNativePath(path))}, [&](const platform::FileDialogRequest&) {
        form->OnUpdate();
        disabledMeanwhile = form->buttonLoad->disabled;
        form->OnLoad();  // pressed again while open
    });
    form->OnLoad();
    EXPECT_TRUE(form->buttonLoad->disabled);
    RunWorkerTask("OpenFileDialog::Start");
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(DrainWorker().empty()) << "no second dialog while one is open";
    const platform::FileDialogRequest request = platform::ScriptedFileDialogRequests().at(0);
    EXPECT_EQ(request.title, "Open Overlay Import Image...");
    // The filter is a list of strings divided by null characters. Building the expected string
    // with sizeof keeps the inner nulls and the array's own closing one, which makes the double
    // null at the end; from the bare pointer it would stop after "All Files (*.*)".
    const char filter[] = "All Files (*.*)\0*.*\0";
    EXPECT_EQ(request.filter, std::string(filter, sizeof(filter)));

    EXPECT_EQ(RenderTaskQueue::WaitingNames(), std::vector<String>{"OverlayImportForm::FinishImportFile"});
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(form->IsEditing());
    EXPECT_EQ(TheOverlaySettings.Copy().OverlayWidth, 400.0f);
    form->OnUpdate();
    EXPECT_FALSE(form->buttonLoad->disabled);
}

// The dialog returns a path at which no file was written. The worker task notices this itself: the
// button is enabled again at once and no render task is posted.
TEST_F(OverlayFormTest, AFileThatVanishedEnablesOpenAndChangesNothing) {
    const String path = WritePicture("vanished.png", 40, 30);
    platform::UseScriptedFileDialogs({std::string(ToNativePath(path + ".gone"))});
    form->OnLoad();
    RunWorkerTask("OpenFileDialog::Start");
    EXPECT_FALSE(form->buttonLoad->disabled);
    EXPECT_TRUE(RenderTaskQueue::WaitingNames().empty());
    EXPECT_FALSE(form->IsEditing());
    EXPECT_FALSE(TheOverlaySettings.Copy().OverlayImage);
}

// A first picture and a changed position are in place beforehand, so a failed load that cleared or
// reset something would show.
TEST_F(OverlayFormTest, APictureThatDoesNotLoadEnablesOpenAndChangesNothing) {
    form->FinishImportFile(WritePicture("first.png", 40, 30));
    Retype(form->textBoxLeft, "77");
    const OverlaySettings before = TheOverlaySettings.Copy();
    const String path = WorkingDirectory + "\\broken.png";
    // The file exists and bears the right ending but holds plain text, so it gets past a check for
    // existence and fails at decoding.
    std::ofstream(ToNativePath(path)) << "no picture here";
    form->buttonLoad->disabled = true;
    form->FinishImportFile(path);
    const OverlaySettings after = TheOverlaySettings.Copy();
    EXPECT_EQ(after.OverlayImage, before.OverlayImage);
    EXPECT_EQ(after.OverlayCenterX, 77.0f);
    EXPECT_EQ(form->image->GetPath(), before.OverlayImage->GetName());
    EXPECT_FALSE(form->buttonLoad->disabled);
}

// Each value is moved off its default, and the overlay switched off, before the second import, so
// that a value left alone would be seen. The new position comes from the new picture's size: 1000
// - 200 = 800 and 800 - 100 = 700.
TEST_F(OverlayFormTest, ASecondPictureResetsEveryValue) {
    GL::ResizeWindow(1000, 800);
    form->FinishImportFile(WritePicture("one.png", 400, 300));
    Retype(form->textBoxLeft, "5");
    Retype(form->textBoxTop, "6");
    Retype(form->textBoxScale, "2");
    Retype(form->textBoxStrength, "0.5");
    Retype(form->textBoxOpacity, "0.5");
    MouseEventArgs e;
    // With a picture loaded, clicking this button toggles whether the overlay is drawn; the second
    // import must switch it on again.
    form->buttonImport->OnLeftClick(e);
    EXPECT_FALSE(TheOverlaySettings.Copy().OverlayEnabled);

    const String second = WritePicture("two.png", 200, 100);
    form->FinishImportFile(second);
    const OverlaySettings o = TheOverlaySettings.Copy();
    EXPECT_EQ(o.OverlayImage->GetName(), second);
    EXPECT_EQ(o.OverlayCenterX, 800.0f);
    EXPECT_EQ(o.OverlayCenterY, 700.0f);
    EXPECT_EQ(o.OverlayWidth, 200.0f);
    EXPECT_EQ(o.OverlayHeight, 100.0f);
    EXPECT_EQ(o.OverlayScale, 1.0f);
    EXPECT_EQ(o.OverlayStrength, 0.0f);
    EXPECT_EQ(o.OverlayOpacity, 1.0f);
    EXPECT_TRUE(o.OverlayEnabled);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"800", "700", "1.00", "0.00", "1.00"}));
}

// The button is checked when the overlay lies below, the opposite of OverlayOnTop. It has to
// follow a change made straight in the settings, and a click must write the inverted value back.
TEST_F(OverlayFormTest, BelowIsTheInvertedOnTopFlag) {
    EXPECT_TRUE(form->buttonOnTop->IsChecked()) << "not on top: below";
    TheOverlaySettings.Update([](OverlaySettings& o) { o.OverlayOnTop = true; });
    EXPECT_FALSE(form->buttonOnTop->IsChecked());
    MouseEventArgs e;
    form->buttonOnTop->OnLeftClick(e);
    EXPECT_TRUE(form->buttonOnTop->IsChecked());
    EXPECT_FALSE(TheOverlaySettings.Copy().OverlayOnTop);
}

}  // namespace
