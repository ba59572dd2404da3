// What a text box draws, read back from the test window: the caret where the
// position puts it (the start of the second line, the new empty line after
// a final Enter), the selection in the highlight colour, a long single line
// cut at the box's right edge, and the disabled look. Each test saves a PNG
// of the window.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "gl/window/GLState.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/CaretBlink.h"
#include "gui/support/TextBoxFixture.h"

using namespace textboxtest;
using testsupport::Rgba;

namespace {

// A rectangle of window pixels, right and bottom exclusive.
struct Area {
    // The right and bottom edges are exclusive, so two areas can share an edge without counting a
    // pixel twice: `before` ends at the x where `selected` begins.
    int left, top, right, bottom;
};

// The fixture changes GL state and the global CaretVisible, so each of its steps runs inside the
// base fixture's: after the base SetUp and before the base TearDown.
class TextBoxDraw : public TextBoxFixture {
protected:
    // The box's corner in the window, from which the tests work out the pixels they look at.
    // SetBounds takes the top before the left.
    static constexpr int kLeft = 30, kTop = 40;

    void SetUp() override {
        TextBoxFixture::SetUp();
        // Kept to compare in TearDown: a draw that changes the count and does not bring it back
        // fails the test that drew.
        pushes_ = GL::MatrixPushCount;
        savedCaret_ = CaretVisible;
        // Forced on, because CaretArea finds the caret by comparing two drawings and would find
        // nothing if it were hidden in both.
        CaretVisible = true;
        glEnable(GL_BLEND);
        // With this blending a partly transparent pixel mixes with what lies behind it. Only fully
        // covered glyph pixels keep the exact text colour, so the tests ask for more than a
        // minimum number of them and not for an exact count.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    void TearDown() override {
        glDisable(GL_BLEND);
        CaretVisible = savedCaret_;
        EXPECT_EQ(GL::MatrixPushCount, pushes_);
        // GL keeps an error until it is read, so this also catches one raised by an earlier draw
        // in the test.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        TextBoxFixture::TearDown();
    }

    // Gives the box a height of whole lines and hangs it under the root, which is what makes
    // DrawGui reach it. The text is set through SetText, so caret and anchor start at its end.
    std::shared_ptr<TextBox> Place(bool multiLine, int width, int lines, const char* text) {
        const auto box = Make(multiLine, width);
        box->SetBounds(kTop, kLeft, width, lines * LineHeight());
        box->SetText(text);
        root->AddChild(box);
        return box;
    }
    // Draws one frame and returns its pixels row by row: pixel (x, y) is at index y * kColumns +
    // x, which Differing and Count rely on.
    std::vector<Rgba> Draw() {
        // Without the clear, a caret or a stencil mask from the frame before could show up in the
        // comparison of two drawings.
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        root->DrawGui();
        std::vector<Rgba> pixels;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x) pixels.push_back(WindowPixel(x, y));
        return pixels;
    }
    // The smallest rectangle around the pixels that differ between two
    // drawings; empty (left > right) when none do.
    static Area Differing(const std::vector<Rgba>& a, const std::vector<Rgba>& b) {
        // Starts inside out, so the first differing pixel sets all four edges: a lone one at (32,
        // 60) gives {32, 60, 33, 61}. If no pixel differs, left stays above right, which the tests
        // check before they use the area.
        Area area{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x) {
                const Rgba& p = a[std::size_t(y * kColumns + x)];
                const Rgba& q = b[std::size_t(y * kColumns + x)];
                // Alpha is left out of the comparison; only a visible change of colour counts.
                if (p.r == q.r && p.g == q.g && p.b == q.b) continue;
                area = {std::min(area.left, x), std::min(area.top, y), std::max(area.right, x + 1),
                        std::max(area.bottom, y + 1)};
            }
        return area;
    }
    // Pixels of exactly this colour inside the area.
    static int Count(const std::vector<Rgba>& pixels, const Area& area, int r, int g, int b) {
        int n = 0;
        // The area must lie within kColumns by kRows, as the index is not checked: an x past the
        // last column would read from the next row. An empty area counts 0.
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const Rgba& p = pixels[std::size_t(y * kColumns + x)];
                n += p.r == r && p.g == g && p.b == b ? 1 : 0;
            }
        return n;
    }
    // Window rows of line `line` of a multi-line box.
    int LineTop(const std::shared_ptr<TextBox>& box, int line) const {
        return kTop + box->topMargin + line * LineHeight();
    }
    // The caret drawn and not: where they differ is the caret.
    Area CaretArea(const std::shared_ptr<TextBox>& box, const char* png) {
        // Only the focus changes between the two frames, so whatever differs comes from the focus.
        // The box is still focused afterwards, and the PNG shows that second frame.
        Control::SetFocused(nullptr);
        const std::vector<Rgba> without = Draw();
        Control::SetFocused(box);
        const std::vector<Rgba> with = Draw();
        SaveWindowPng(png);
        return Differing(without, with);
    }

    static constexpr int kColumns = 400, kRows = 200;

private:
    std::int32_t pushes_ = 0;
    bool savedCaret_ = true;
};

}  // namespace

TEST_F(TextBoxDraw, TheCaretStandsAtTheStartOfTheSecondLine) {
    const auto box = Place(true, 300, 4, "first\nsecond");
    // "first" and its break take positions 0 to 5, so 6 is the first position of the second line.
    box->caret = 6;
    box->anchor = 6;
    const Area caret = CaretArea(box, "textbox-caret-second-line.png");
    ASSERT_LE(caret.left, caret.right) << "the focused box draws a caret";
    const int x = kLeft + box->leftMargin;
    EXPECT_GE(caret.left, x - 4);
    EXPECT_LE(caret.right, x + 4) << "at the line's start, not after \"first\"";
    EXPECT_GE(caret.top, LineTop(box, 1) - 2);
    EXPECT_LE(caret.bottom, LineTop(box, 2) + 2) << "on the second line";
}

TEST_F(TextBoxDraw, AfterAFinalEnterTheCaretStandsOnTheNewEmptyLine) {
    const auto box = Place(true, 300, 4, "ab");
    // SetText left the caret at 2, so Enter adds the break at the end and the caret goes to 3, a
    // line with no characters in it.
    ASSERT_TRUE(box->OnKey(kEnter));
    ASSERT_EQ(box->GetText(), "ab\n");
    const Area caret = CaretArea(box, "textbox-caret-after-enter.png");
    ASSERT_LE(caret.left, caret.right);
    const int x = kLeft + box->leftMargin;
    EXPECT_GE(caret.left, x - 4);
    EXPECT_LE(caret.right, x + 4);
    EXPECT_GE(caret.top, LineTop(box, 1) - 2);
    EXPECT_LE(caret.bottom, LineTop(box, 2) + 2);
}

TEST_F(TextBoxDraw, AnEmptyFocusedBoxShowsItsCaretAtTheStart) {
    const auto box = Place(false, 200, 1, "");
    const Area caret = CaretArea(box, "textbox-caret-empty.png");
    ASSERT_LE(caret.left, caret.right);
    const int x = kLeft + box->leftMargin;
    EXPECT_GE(caret.left, x - 4);
    EXPECT_LE(caret.right, x + 4);
}

TEST_F(TextBoxDraw, TheSelectionIsDrawnInTheHighlightColour) {
    const auto box = Place(false, 300, 1, "MMMMMMMMMM");
    box->textColor = Color(0, 255, 0, 255);
    box->anchor = 2;
    box->caret = 6;
    const std::vector<Rgba> pixels = Draw();
    SaveWindowPng("textbox-selection.png");
    // All ten characters are the same letter, so column n starts at x0 + n * advance. The
    // selection from 2 to 6 then covers the pixels from x0 + 2 * advance to x0 + 6 * advance.
    const int advance = TextWidth("M");
    const int x0 = kLeft + box->leftMargin;
    // Only its top and bottom are used; the three areas below set their own left and right.
    const Area rows{0, kTop, 0, kTop + box->GetHeight()};
    const Area before{x0, rows.top, x0 + 2 * advance, rows.bottom};
    const Area selected{x0 + 2 * advance, rows.top, x0 + 6 * advance, rows.bottom};
    const Area after{x0 + 6 * advance, rows.top, x0 + 10 * advance, rows.bottom};
    EXPECT_GT(Count(pixels, selected, 128, 128, 255), 20) << "the selected glyphs in (128, 128, 255)";
    EXPECT_EQ(Count(pixels, selected, 0, 255, 0), 0);
    for (const Area& plain : {before, after}) {
        EXPECT_GT(Count(pixels, plain, 0, 255, 0), 10) << "the rest in the text colour";
        EXPECT_EQ(Count(pixels, plain, 128, 128, 255), 0);
    }
}

TEST_F(TextBoxDraw, ALongSingleLineIsCutAtTheRightEdge) {
    const int width = 100;
    const auto box = Place(false, width, 1, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
    box->textColor = Color(0, 255, 0, 255);
    // Makes sure that the text is far wider than the box, since a text that fits would pass the
    // check beyond the edge without any cutting.
    ASSERT_GT(TextWidth("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"), 2 * width);
    const std::vector<Rgba> pixels = Draw();
    SaveWindowPng("textbox-long-line-cut.png");
    const int right = kLeft + width;
    const int bottom = kTop + box->GetHeight();
    EXPECT_GT(Count(pixels, {right - 20, kTop, right, bottom}, 0, 255, 0), 10) << "text up to the edge";
    EXPECT_EQ(Count(pixels, {right, kTop - 5, kColumns, bottom + 5}, 0, 255, 0), 0) << "nothing beyond it";
}

TEST_F(TextBoxDraw, ADisabledBoxHasTheDarkFaceAndGreyText) {
    const auto box = Place(false, 200, 1, "MMMM");
    box->textColor = Color(0, 255, 0, 255);
    box->Disable();
    const std::vector<Rgba> pixels = Draw();
    SaveWindowPng("textbox-disabled.png");
    // Drawn in by two pixels at the sides and one at top and bottom, to keep the border's colour
    // out of the counts.
    const Area inside{kLeft + 2, kTop + 1, kLeft + 200 - 2, kTop + box->GetHeight() - 1};
    EXPECT_GT(Count(pixels, inside, 24, 24, 24), 200) << "the face";
    EXPECT_GT(Count(pixels, inside, 128, 128, 128), 10) << "the glyphs";
    // The green text colour set above must not show at all while the box is disabled.
    EXPECT_EQ(Count(pixels, inside, 0, 255, 0), 0);
    const Area leftEdge{kLeft, kTop, kLeft + 2, kTop + box->GetHeight() - 1};
    EXPECT_GT(Count(pixels, leftEdge, 0, 0, 250), 5) << "the border in (0, 0, 250)";
}
