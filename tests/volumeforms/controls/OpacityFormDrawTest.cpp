// The main controls panel read back at the bottom centre of a GUI screen:
// the docked panel's grey over the black screen, its toggles' pictures, the
// left fader's bar following the setting, and the axial controls' labels
// greyed while the axial view is off. Saves PNGs.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>

#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/WindowState.h"
#include "gui/frames/Form.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "volumeforms/controls/OpacityForm.h"
#include "volumeforms/shared/VolumeFormSlots.h"

using widgettest::IsColour;

namespace {

constexpr int ScreenWidth = 1100, ScreenHeight = 700;

class OpacityFormDraw : public widgettest::WidgetDrawFixture {
protected:
    void SetUp() override {
        WidgetDrawFixture::SetUp();
        wasFullScreen = GL::FullScreen;
        GL::FullScreen = false;
    }
    void TearDown() override {
        RenderTaskQueue::RunAll();
        TheDataSynk.Set(nullptr);
        ActiveKeyAlignForm.Set(nullptr);
        TheVolumeListForm.Set(nullptr);
        CurrentSettings.Set(CurrentDrawSettings());
        GL::FullScreen = wasFullScreen;
        WidgetDrawFixture::TearDown();
    }
    // Pixels of a form's control whose brightest channel passes the level.
    static int BrightPixels(const Control& form, const Control& control, int level) {
        int count = 0;
        for (int y = form.top + control.top; y < form.top + control.top + control.height; ++y)
            for (int x = form.left + control.left; x < form.left + control.left + control.width; ++x) {
                const testsupport::Rgba p = WindowPixel(x, y);
                if (std::max({p.r, p.g, p.b}) > level) ++count;
            }
        return count;
    }
    bool wasFullScreen = true;
};

}  // namespace

TEST_F(OpacityFormDraw, ThePanelSitsAtTheBottomCentreAndDrawsTheSettings) {
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    root = std::make_shared<testsupport::StandInRoot>();
    SetLockedDocument(root);
    TheDataSynk.Set(std::make_shared<DataSynk>());
    // After the controller, which turns the axial view off.
    CurrentSettings.Set(CurrentDrawSettings());
    ActiveKeyAlignForm.Set(std::make_shared<Form>("KeyAlignForm", 0, 0, 10, 10, false));
    TheVolumeListForm.Set(std::make_shared<Form>("VolumeForm", 0, 0, 10, 10, false));

    const auto form = std::make_shared<OpacityForm>("OpacityForm", 505, 380, 400, 100);
    root->AddChild(form);
    form->SetHidden(false);
    ASSERT_EQ(form->GetTop() + form->GetHeight(), ScreenHeight) << "its lower edge on the screen's";
    ASSERT_EQ(form->GetLeft(), ScreenWidth / 2 - form->GetWidth() / 2);
    ASSERT_GT(form->GetLeft(), 0) << "the whole panel is on the screen";

    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Opacity2DBezierLeft = 1.0f; });
    form->Update();
    screen.Bind();
    Redraw();
    SaveWindowPng("opacity-form.png");

    // Black screen above and beside it, the docked grey inside its margin.
    EXPECT_TRUE(IsColour(WindowPixel(form->left - 5, form->top + 20), 0, 0, 0));
    EXPECT_TRUE(IsColour(WindowPixel(form->left + form->width / 2, form->top - 5), 0, 0, 0));
    EXPECT_TRUE(IsColour(WindowPixel(form->left + 5, form->top + form->height / 2), 36, 36, 36));
    // Every tool toggle draws its picture and caption.
    for (const auto& toggle : {form->buttonUseMouseWheel, form->buttonAOI, form->buttonDrill, form->buttonSmudge,
                               form->buttonProne}) {
        EXPECT_GT(BrightPixels(*form, *toggle, 120), toggle->width * toggle->height / 20) << toggle->name;
    }
    const int fullBar = BrightPixels(*form, *form->leftSlider, 140);
    const int rotationText = BrightPixels(*form, *form->rotationLabel, 200);
    EXPECT_GT(rotationText, 10) << "white text";

    // The left fader at 0 and the axial view off: the bar shrinks, the
    // axial controls' labels turn grey.
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.Opacity2DBezierLeft = 0.0f;
        s.Enabled2D = false;
    });
    form->Update();
    screen.Bind();
    Redraw();
    SaveWindowPng("opacity-form-axial-off.png");
    const int emptyBar = BrightPixels(*form, *form->leftSlider, 140);
    EXPECT_LT(emptyBar + form->leftSlider->width / 2, fullBar) << "the bar follows the setting";
    EXPECT_EQ(BrightPixels(*form, *form->rotationLabel, 200), 0) << "no white text left";
    EXPECT_GT(BrightPixels(*form, *form->rotationLabel, 90), 10) << "grey text";
    EXPECT_GT(BrightPixels(*form, *form->opacity3DScanLabel, 200), 10) << "the 3D labels stay white";
}
