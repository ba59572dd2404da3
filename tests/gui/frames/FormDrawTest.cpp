// What a form draws, read back: the textured frame with its right-hand
// corners mirrored, the content area's background and the title in the
// title bar, and its children over the frame. Saves a PNG.
#include <gtest/gtest.h>

#include <vector>

#include "gui/frames/Form.h"
#include "gui/frames/MinimalForm.h"
#include "gui/support/WidgetDrawFixture.h"

using widgettest::IsColour;
using widgettest::Rgba;
using widgettest::Same;

namespace {

// Draws forms into the test window and judges them by single pixels and by counts of coloured
// pixels in a region. Each test adds a form to the root, shows it, brings its layout up to date
// and redraws before reading anything. Positions inside a form are offset by its left and top,
// since the pixels are read in window coordinates.
class FormDraw : public widgettest::WidgetDrawFixture {};

}  // namespace

TEST_F(FormDraw, TheFrameTitleAndContentAreaAreDrawn) {
    constexpr int Left = 20, Top = 30, W = 200, H = 150;
    // The constructor takes top before left, as SetBounds does.
    const auto form = std::make_shared<Form>("Form", Top, Left, W, H, true);
    form->SetTitle("MMMM");
    form->drawBackground = true;
    form->backgroundColor = Color(0, 0, 120, 255);
    root->AddChild(form);
    form->Show(false);
    // The close box gets its final place in a layout, so one is run before the redraw and before
    // closeBox->left is read below.
    form->SetBounds(Top, Left, W, H);
    Redraw();
    SaveWindowPng("form-frame.png");

    EXPECT_TRUE(IsColour(WindowPixel(Left + W / 2, Top + H / 2), 0, 0, 120)) << "the content area";
    // One pixel inside the content area's upper left corner, which lies 10 to the right and 34
    // below the form's own.
    EXPECT_TRUE(IsColour(WindowPixel(Left + 11, Top + 35), 0, 0, 120));
    EXPECT_FALSE(IsColour(WindowPixel(Left + 8, Top + H / 2), 0, 0, 120)) << "the frame beside the content area";
    EXPECT_FALSE(IsColour(WindowPixel(Left + W / 2, Top + 30), 0, 0, 120)) << "the frame below the title bar";
    EXPECT_FALSE(IsColour(WindowPixel(Left + W / 2, Top + 5), 0, 0, 0)) << "the title bar is drawn";

    // Counting white pixels against a low threshold shows that text is there without depending on
    // the exact glyph shapes.
    int white = 0;
    for (int y = Top + 6; y < Top + 6 + LineHeight(); ++y)
        for (const Rgba& p : Row(y, Left + 55, Left + 55 + TextWidth("MMMM"))) white += IsColour(p, 255, 255, 255) ? 1 : 0;
    EXPECT_GT(white, 10) << "the title's glyphs at (55, 6)";

    // The upper corners of a form without close box: the right one is the
    // left one mirrored, and the corner is not symmetric, so that shows.
    const auto plain = std::make_shared<Form>("Plain", 190, Left, W, 60, false);
    // The first form ends at row 179, so this one at 190 is drawn clear of it.
    root->AddChild(plain);
    plain->Show(false);
    Redraw();
    SaveWindowPng("form-frames.png");
    int asymmetric = 0;
    for (int y = 190; y < 190 + 32; ++y) {
        // The right corner spans x 188 to 219, so its index 31 - x counts inwards from the outer
        // edge, as x does on the left.
        const std::vector<Rgba> leftCorner = Row(y, Left, Left + 32), rightCorner = Row(y, Left + W - 32, Left + W);
        for (int x = 0; x < 32; ++x) {
            EXPECT_TRUE(Same(leftCorner[std::size_t(x)], rightCorner[std::size_t(31 - x)])) << x << ", " << y;
            asymmetric += Same(leftCorner[std::size_t(x)], leftCorner[std::size_t(31 - x)]) ? 0 : 1;
        }
    }
    EXPECT_GT(asymmetric, 10);
    EXPECT_TRUE(IsColour(WindowPixel(Left + W + 2, Top + H / 2), 0, 0, 0)) << "nothing beyond the frame";

    // The reference pixel is in the same row, 5 past the end of the title, so a title bar shaded
    // by height would not make the two differ.
    const int boxX = Left + form->closeBox->left + 5, boxY = Top + 5;
    EXPECT_FALSE(Same(WindowPixel(boxX, boxY), WindowPixel(Left + 60 + TextWidth("MMMM"), boxY)))
        << "the close box over the title bar";
}

TEST_F(FormDraw, AHiddenDockedFormShowsItsSliverAndItsTab) {
    constexpr int Left = 20;
    const auto form = std::make_shared<MinimalForm>("Docked", 0, Left, 200, 100);
    form->SetTitle("MMMM");
    root->AddChild(form);
    form->Show(false);
    form->SetAutoHideEdge(MinimalForm::EdgeTop, true);
    // The state is set by hand to skip the slide; the update then puts the form where a hidden one
    // belongs.
    form->autoHideState = MinimalForm::StateHidden;
    root->Update();
    // With top at -97 the form's last three rows are window rows 0 to 2. The pixel rows below rest
    // on this, so a mismatch ends the test here.
    ASSERT_EQ(form->top, 3 - 100);
    Redraw();
    SaveWindowPng("minimal-form-hidden.png");

    EXPECT_TRUE(IsColour(WindowPixel(Left + 100, 0), 36, 36, 36)) << "the sliver's grey";
    EXPECT_TRUE(IsColour(WindowPixel(Left + 100, 2), 96, 96, 96)) << "its bottom border";
    const int tabEnd = Left + form->tabLength;
    EXPECT_FALSE(IsColour(WindowPixel(Left + 3, 3 + 8), 0, 0, 0)) << "the tab below the sliver";
    EXPECT_TRUE(IsColour(WindowPixel(tabEnd + 5, 3 + 8), 0, 0, 0)) << "nothing beside the tab";
    EXPECT_TRUE(IsColour(WindowPixel(Left + 100, 3 + 20), 0, 0, 0)) << "nothing below it";
    int white = 0;
    for (int y = 3; y < 3 + 16; ++y)
        for (const Rgba& p : Row(y, Left, tabEnd)) white += IsColour(p, 255, 255, 255) ? 1 : 0;
    EXPECT_GT(white, 10) << "the title on the tab";
    // Relative to the form, so the toggle sits at window row 102 - 97 = 5. The region scanned
    // next, rows 3 to 18, would therefore show its cross if children were drawn.
    EXPECT_EQ(form->autoHideBox->top, 100 + 2);
    int crossColour = 0;
    for (int y = 3; y < 3 + 16; ++y)
        for (const Rgba& p : Row(y, Left + 4, Left + 16)) crossColour += IsColour(p, 0, 0, 250) ? 1 : 0;
    EXPECT_EQ(crossColour, 0) << "a hidden form draws none of its children, the toggle neither";
}
