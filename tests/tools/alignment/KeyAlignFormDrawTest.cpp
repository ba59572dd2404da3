// The alignment workspace read back: the four cells of the quad, the note
// over the axial view while the click's slice has no scan image, and a
// message box shown while the workspace is open drawn and hit on top of it.
// Saves PNGs.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/views/BodyArea3DView.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/Viewport.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/support/WidgetDrawFixture.h"
#include "tools/alignment/KeyAlignForm.h"
#include "tools/alignment/KeyAlignView.h"
#include "tools/alignment/ReorientForm.h"

using widgettest::IsColour;
using widgettest::Same;

namespace {

constexpr int ScreenWidth = 1000, ScreenHeight = 800;
const Color ViewBackground{20, 90, 160, 255};

class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

class KeyAlignFormDraw : public widgettest::WidgetDrawFixture {
protected:
    void SetUp() override {
        WidgetDrawFixture::SetUp();
        savedSmallFont = SmallFont;
        SmallFont = DefaultFont;
        savedBackground = GL::BackgroundColor;
        GL::BackgroundColor = ViewBackground;
    }
    void TearDown() override {
        TheReorientForm.Set(nullptr);
        TheDataSynk.Set(nullptr);
        RenderTaskQueue::RunAll();
        GL::BackgroundColor = savedBackground;
        SmallFont = savedSmallFont;
        WidgetDrawFixture::TearDown();
    }
    // The workspace shown over the stand-in root of the offscreen screen,
    // with a scene whose body area has no scan slice.
    std::shared_ptr<KeyAlignForm> ShowWorkspace() {
        root = std::make_shared<testsupport::StandInRoot>();
        SetLockedDocument(root);
        const auto synk = std::make_shared<SceneSynk>();
        synk->ReplaceScene(BodyArea::Make(), nullptr);
        TheDataSynk.Set(synk);
        auto form = std::make_shared<KeyAlignForm>("KeyAlignForm", 0, 0, 0, 0);
        root->AddChild(form);
        form->Show(true);
        form->Update();
        return form;
    }
    // The window pixel at a point of a control of the form.
    static testsupport::Rgba At(const KeyAlignForm& form, const Control& control, int dx, int dy) {
        return WindowPixel(form.left + control.left + dx, form.top + control.top + dy);
    }

    std::shared_ptr<Font> savedSmallFont;
    Color savedBackground;
};

TEST_F(KeyAlignFormDraw, FourEqualCellsFourUnitsApart) {
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    const std::shared_ptr<KeyAlignForm> form = ShowWorkspace();
    screen.Bind();
    Redraw();
    SaveWindowPng("key-align-form.png");

    const Control& axial = *form->keyAxialAlign;
    const int w = axial.width, h = axial.height;
    // Two cells and the gap of 4 fill the quad each way.
    const Control& coronal = *form->keyCoronalAlign;
    EXPECT_EQ(coronal.left + coronal.width - axial.left, 2 * w + 4);
    EXPECT_EQ(coronal.top + coronal.height - axial.top, 2 * h + 4);
    for (const Control* cell : {static_cast<const Control*>(form->keyAxialAlign.get()),
                                static_cast<const Control*>(form->key3DAlign.get()),
                                static_cast<const Control*>(form->keySagittalAlign.get()),
                                static_cast<const Control*>(form->keyCoronalAlign.get())}) {
        SCOPED_TRACE(cell->name);
        EXPECT_TRUE(IsColour(At(*form, *cell, cell->width / 2, cell->height / 2), ViewBackground.r, ViewBackground.g,
                             ViewBackground.b));
    }
    // The gaps between the cells show the form, not a view.
    const testsupport::Rgba gapRight = At(*form, axial, w + 2, h / 2);
    const testsupport::Rgba gapBelow = At(*form, axial, w / 2, h + 2);
    EXPECT_FALSE(IsColour(gapRight, ViewBackground.r, ViewBackground.g, ViewBackground.b));
    EXPECT_FALSE(IsColour(gapBelow, ViewBackground.r, ViewBackground.g, ViewBackground.b));
    EXPECT_TRUE(Same(gapRight, gapBelow));
}

TEST_F(KeyAlignFormDraw, BetweenSlicesNoteTwentyUnitsIntoTheAxialView) {
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    const std::shared_ptr<KeyAlignForm> form = ShowWorkspace();
    const std::shared_ptr<BodyArea> area = TheDataSynk.Get()->GetBodyArea();
    ASSERT_TRUE(area->IsSliceEmpty(area->GetCurrentSliceIndex()));
    screen.Bind();
    Redraw();
    SaveWindowPng("key-align-between-slices.png");
    const Control& axial = *form->keyAxialAlign;
    const int textHeight = DefaultFont->GetLineHeight();
    int textPixels = 0, abovePixels = 0;
    for (int y = 0; y < textHeight; ++y)
        for (int x = 0; x < 150; ++x) {
            if (!Same(At(*form, axial, 20 + x, 20 + y), At(*form, axial, 10, 10))) ++textPixels;
            if (!Same(At(*form, axial, 20 + x, 2 + y / 4), At(*form, axial, 10, 10))) ++abovePixels;
        }
    EXPECT_GT(textPixels, 50) << "the note's letters";
    EXPECT_EQ(abovePixels, 0) << "nothing above the note's line";
    // The other slice views carry no note.
    int sagittalPixels = 0;
    for (int y = 0; y < textHeight; ++y)
        for (int x = 0; x < 150; ++x)
            if (!Same(At(*form, *form->keySagittalAlign, 20 + x, 20 + y), At(*form, *form->keySagittalAlign, 10, 10)))
                ++sagittalPixels;
    EXPECT_EQ(sagittalPixels, 0);
}

TEST_F(KeyAlignFormDraw, AMessageBoxShownOverTheWorkspaceIsDrawnAndHitOnTop) {
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    const std::shared_ptr<KeyAlignForm> form = ShowWorkspace();
    const auto box = std::make_shared<MessageBoxForm>("MessageBox", 200, 250, 500, 300);
    root->AddChild(box);
    // A point of the axial view where the box will stand: the view's own
    // pixel there first.
    const Control& axial = *form->keyAxialAlign;
    const int cx = form->left + axial.left + axial.width - 20, cy = form->top + axial.top + axial.height - 20;
    screen.Bind();
    Redraw();
    const testsupport::Rgba viewPixel = WindowPixel(cx, cy);
    ASSERT_TRUE(IsColour(viewPixel, ViewBackground.r, ViewBackground.g, ViewBackground.b));
    box->ShowMessage("Confirm Volume Removal", "Remove the volume?");
    box->SetPosition(cy - 40, cx - 100);
    // The workspace brought to the front again afterwards stays under it.
    form->Show(true);
    box->Update();
    Redraw();
    SaveWindowPng("key-align-message-box.png");
    EXPECT_FALSE(Same(WindowPixel(cx, cy), viewPixel)) << "the box drawn over the view";
    const Control::ControlPtr hit = root->GetControlAt(MouseEventArgs(cx, cy, 0));
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit == box || box->Contains(hit)) << hit->name;
}

}  // namespace
