// The open colour form, read back: the wheel with red on its right-hand
// rim, the old and the new colour side by side, and the palette column.
// The form is larger than the test window, so it is drawn into an
// offscreen target of a GUI screen's size. Saves a PNG.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "gui/colour/ColorForm.h"
#include "gui/controls/GuiColors.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/ColorKey.h"
#include "gui/widgets/ColorSwatches.h"
#include "support/GLTestWindow.h"

using widgettest::IsColour;

namespace {

constexpr int ScreenWidth = 900, ScreenHeight = 800;

class ColorFormDraw : public widgettest::WidgetDrawFixture {};

}  // namespace

TEST_F(ColorFormDraw, TheOpenFormShowsTheWheelBothColoursAndThePalette) {
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    root = std::make_shared<testsupport::StandInRoot>();
    SetLockedDocument(root);
    const auto form = std::make_shared<ColorForm>("ColorForm", ScreenHeight / 4, ScreenWidth / 4, 100, 100);
    root->AddChild(form);

    Color variable(40, 255, 90, 255);
    form->Open(&variable, nullptr);
    form->SetExample(ColorOrange);
    Redraw();
    SaveWindowPng("color-form.png");

    ASSERT_LE(form->top + form->height, ScreenHeight) << "Open moved it inside";
    const auto at = [&](const Control::ControlPtr& part, int dx, int dy) {
        return WindowPixel(form->left + part->left + dx, form->top + part->top + dy);
    };
    EXPECT_TRUE(IsColour(at(form->oldSwatch, 37, 37), 40, 255, 90)) << "the previous colour";
    EXPECT_TRUE(IsColour(at(form->exampleSwatch, 37, 37), 255, 128, 0)) << "the new colour";
    for (std::size_t i : {std::size_t(0), std::size_t(10), std::size_t(17)}) {
        const Color c = form->palette[i]->color;
        EXPECT_TRUE(IsColour(at(form->palette[i], 10, 10), c.r, c.g, c.b)) << form->palette[i]->GetTooltip();
    }
    // The variable's colour is at full brightness, so the rim right of the
    // centre is pure red, and the left of it halfway from green to blue.
    const int radius = form->wheel->GetRadius();
    const testsupport::Rgba right = at(form->wheel, 2 * radius - 4, radius);
    EXPECT_GT(right.r, 240);
    EXPECT_LT(right.g, 20);
    EXPECT_LT(right.b, 20);
    const testsupport::Rgba leftRim = at(form->wheel, 4, radius);
    EXPECT_LT(leftRim.r, 20);
    EXPECT_NEAR(leftRim.g, 128, 12);
    EXPECT_NEAR(leftRim.b, 128, 12);
}
