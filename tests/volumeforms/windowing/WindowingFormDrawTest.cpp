// The volume visualisation form read back over a scene with one volume: the
// form's frame at its place, the rows above and the editor's background
// below them, the checked toggles' green captions, the arrows pointing the
// way they step. The form is larger than the test window, so it is drawn
// into an offscreen target. Saves a PNG.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <utility>

#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/support/ArrowPointing.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/ToggleButtons.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/transfer/WindowHistogram.h"
#include "volumeforms/windowing/WindowingForm.h"

using widgettest::IsColour;

namespace {

constexpr int ScreenWidth = 900, ScreenHeight = 700;

class WindowingFormDraw : public widgettest::WidgetDrawFixture {
protected:
    void TearDown() override {
        RenderTaskQueue::RunAll();
        TheDataSynk.Set(nullptr);
        CurrentSettings.Set(CurrentDrawSettings());
        WidgetDrawFixture::TearDown();
    }
    // Pixels of the caption green over a control of the form.
    static int GreenPixels(const WindowingForm& form, const Control& control) {
        int count = 0;
        for (int y = form.top + control.top; y < form.top + control.top + control.height; ++y)
            for (int x = form.left + control.left; x < form.left + control.left + control.width; ++x) {
                const testsupport::Rgba p = WindowPixel(x, y);
                if (p.g > 200 && p.r < 60 && p.b < 60) ++count;
            }
        return count;
    }
};

}  // namespace

TEST_F(WindowingFormDraw, TheFormShowsItsRowsAboveTheEditor) {
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    root = std::make_shared<testsupport::StandInRoot>();
    SetLockedDocument(root);
    CurrentSettings.Set(CurrentDrawSettings());
    const auto synk = std::make_shared<DataSynk>();
    TheDataSynk.Set(synk);
    auto volume = std::make_shared<BasicVolumeTexture>("Chest");
    volume->name = "Chest";
    volume->SetPhysicalSize({100, 200, 300});
    volume->dataMaximum = 100.0;
    volume->internalFormat = GL_R32F;
    volume->pixelFormat = GL_RED;
    volume->histogram.assign(64 * 4, 0.0f);
    for (int i = 0; i < 64; ++i) volume->histogram[std::size_t(i) * 4] = float(i) / 64.0f;
    synk->GetVolumeTexture()->AddVolume(volume);
    RenderTaskQueue::RunAll();

    const auto form = std::make_shared<WindowingForm>("WindowForm", 150, 150, 600, 500);
    root->AddChild(form);
    form->SetHidden(false);
    RenderTaskQueue::RunAll();
    form->Update();
    // Making the scene controller bound the window's framebuffer.
    screen.Bind();
    Redraw();
    SaveWindowPng("windowing-form.png");

    // The frame at (150, 150): not the black screen at its top-left corner
    // area, black just outside.
    const testsupport::Rgba outside = WindowPixel(145, 145);
    EXPECT_TRUE(IsColour(outside, 0, 0, 0));
    const testsupport::Rgba frame = WindowPixel(150 + 300, 150 + 20);
    EXPECT_GT(int(frame.r) + frame.g + frame.b, 60) << "the title bar";

    // The editor's background below the rows.
    const std::shared_ptr<WindowHistogram> editor = form->editor;
    const int ex = form->left + editor->left, ey = form->top + editor->top;
    EXPECT_TRUE(IsColour(WindowPixel(ex + editor->width - 4, ey + 4), 204, 204, 255));
    EXPECT_GT(editor->top, form->dropDownSelectVolume->top);
    EXPECT_EQ(form->dropDownSelectVolume->GetSelectedText(), "1) Chest") << "made after the volume, it lists it";

    // Lumina and Confocal's Enable are on by default: green captions.
    for (const std::shared_ptr<ToggleButton>& toggle : {form->toggleUseLuminance, form->toggleConfocal}) {
        SCOPED_TRACE(toggle->name);
        EXPECT_GT(GreenPixels(*form, *toggle), 5);
    }
    EXPECT_EQ(GreenPixels(*form, *form->toggleUseStipple), 0);

    // The active scan's arrows point the way they step: "ButtonNext" to the
    // next volume on the right, "ButtonPrev" on the left, and stand so: the
    // left arrow first.
    EXPECT_LT(form->buttonPrev->left + form->buttonPrev->width, form->buttonNext->left + 1);
    const auto pixel = [](int x, int y) { return WindowPixel(x, y); };
    for (const auto& [button, expected] : {std::pair{std::static_pointer_cast<Control>(form->buttonNext),
                                                     widgettest::Pointing::Right},
                                           std::pair{std::static_pointer_cast<Control>(form->buttonPrev),
                                                     widgettest::Pointing::Left}}) {
        const widgettest::Pointing drawn = widgettest::ArrowPointing(
            form->left + button->left, form->top + button->top, button->width, button->height, pixel);
        EXPECT_EQ(drawn, expected) << button->name << " drawn pointing " << widgettest::Name(drawn);
    }
}
