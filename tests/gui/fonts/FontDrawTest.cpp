// Text drawn into the test window and read back: the pixels stay inside the
// drawn width and one line height, the returned width is the measured one,
// the caret is white at the prefix width, a selection has its own colour,
// and bytes without glyphs draw nothing. The three start-up fonts are saved
// as a picture.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gl/window/GLState.h"
#include "gui/fonts/CaretBlink.h"
#include "gl/shaders/glShader.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/fonts/TextProgram.h"
#include "gui/support/FontTestSupport.h"
#include "gui/support/FontFixture.h"

using testsupport::Rgba;

namespace {

// The edges start inverted, so the first Add sets all four: after (20, 30) and (25, 28) the box is
// left 20, right 25, top 28, bottom 30 with a count of 2. Edges are inclusive. An empty box keeps
// left at 1 << 20 and right at -1, so the tests check count before they trust an edge.
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int count = 0;
    void Add(int x, int y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        ++count;
    }
};

class FontDraw : public fonttest::FontFixture {
protected:
    // The blink flag lives outside the fixture and decides whether a caret is drawn, so it is set
    // here and again in TearDown. A test that switches it off and ends early then can't hide the
    // caret from the next one.
    void SetUp() override {
        FontFixture::SetUp();
        font = &fonttest::MonoFont();
        a = font->GetAdvance('a');
        CaretVisible = true;
    }
    void TearDown() override {
        CaretVisible = true;
        FontFixture::TearDown();
    }

    // The window read back once, top row first.
    void ReadWindow() {
        // Drawing has to be complete before its pixels are read.
        glFinish();
        const auto bottomFirst = testsupport::ReadPixelsRGBA(0, 0, GL::WindowWidth, GL::WindowHeight);
        pixels_.assign(std::size_t(GL::WindowWidth * GL::WindowHeight), Rgba{0, 0, 0, 0});
        for (int y = 0; y < GL::WindowHeight; ++y)
            for (int x = 0; x < GL::WindowWidth; ++x) {
                // OpenGL returns the bottom row first, so row y comes from row WindowHeight - 1 -
                // y; y = 0 reads the last row of the buffer. The factor 4 turns a pixel index into
                // a byte index.
                const std::size_t from = std::size_t(((GL::WindowHeight - 1 - y) * GL::WindowWidth + x) * 4);
                // Alpha is set to 255 whatever the window holds, so tests on these pixels compare
                // colour only.
                pixels_[std::size_t(y * GL::WindowWidth + x)] =
                    Rgba{bottomFirst[from], bottomFirst[from + 1], bottomFirst[from + 2], 255};
            }
    }
    // Shows the pixels of the last ReadWindow, not what has been drawn since, and needs one such
    // call first because the vector starts empty. There is no range check: x and y must lie inside
    // the window.
    const Rgba& At(int x, int y) const { return pixels_[std::size_t(y * GL::WindowWidth + x)]; }

    // Scans the whole window and returns the smallest box around the pixels that pass the test,
    // with their number. Stray pixels far from the text therefore widen the box and fail the edge
    // checks.
    template <typename Test>
    Box Where(const Test& test) const {
        Box box;
        for (int y = 0; y < GL::WindowHeight; ++y)
            for (int x = 0; x < GL::WindowWidth; ++x)
                if (test(At(x, y))) box.Add(x, y);
        return box;
    }
    static bool Lit(const Rgba& p) { return p.r || p.g || p.b; }

    // Borrowed from the test support, which hands out a reference; the fixture doesn't delete it.
    Font* font = nullptr;
    // The advance of one ordinary character in the monospaced face. Expected positions are written
    // as multiples of it, so they hold whatever the face's real width is.
    std::int32_t a = 0;

private:
    std::vector<Rgba> pixels_;
};

TEST_F(FontDraw, TextPixelsStayWithinTheDrawnWidthAndOneLineHeight) {
    const std::string text = "Hgjy|W";
    const int width = font->DrawText(Color(255, 0, 0), 20, 30, text);
    EXPECT_EQ(width, font->GetTextWidth(text));
    ReadWindow();
    const Box box = Where(Lit);
    // Stops the test if hardly anything was drawn, since the edges of an empty box would make the
    // checks below meaningless.
    ASSERT_GT(box.count, 40);
    EXPECT_GE(box.left, 20);
    EXPECT_LE(box.right, 20 + width);
    EXPECT_GE(box.top, 30);
    EXPECT_LT(box.bottom, 30 + font->GetLineHeight());
    // The lit pixels may fall short of the full width by the blank space beside the first and last
    // glyph; less than two advances in total is allowed for that.
    EXPECT_GT(box.right - box.left, width - 2 * a) << "the text spans its width";
    EXPECT_EQ(Where([](const Rgba& p) { return p.g || p.b; }).count, 0) << "in the given colour only";
}

// The plain way to draw a run: each byte's quad from the font's static
// buffer, then a translation by its advance.
void DrawEachByte(const Font& font, Color color, double x, double y, std::string_view run) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font.GetAtlasTexture());
    glUseProgram(TextProgram().GetProgram());
    glBindVertexArray(font.GetVertexArray());
    const auto rgba = color.ToFloat4();
    // A uniform is set on the program in use, so this has to follow glUseProgram.
    glUniform4f(textprogram::kColorLocation, rgba[0], rgba[1], rgba[2], rgba[3]);
    glPushMatrix();
    // Moves the origin from the top of the line, which is what callers pass as y, down to the
    // baseline: one line height less a third of the font size.
    glTranslated(x, y + font.GetLineHeight() - font.GetSize() / 3, 0);
    for (const char byte : run) {
        // The buffer holds four vertices for each byte value, in order. The cast matters where
        // char is signed: 0xE9 must select vertex 233 * 4 = 932, not a negative index.
        glDrawArrays(GL_QUADS, GLint(std::uint8_t(byte)) * 4, 4);
        // The translations add up in the current matrix, so each glyph starts where the advances
        // before it end. The pushed matrix is restored after the loop.
        glTranslated(font.GetAdvance(std::uint8_t(byte)), 0, 0);
    }
    glPopMatrix();
    glBindVertexArray(0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(FontDraw, ARunDrawnAtOnceHasThePixelsOfOneDrawPerByte) {
    // Runs longer than one batch of quads, fractional positions, glyphs
    // without images.
    std::string longRun;
    // Cycles through the 90 characters from '!' to 'z', so the 300 bytes repeat the set more than
    // three times.
    for (int i = 0; i < 300; ++i) longRun += char('!' + i % 90);
    struct Case {
        Font* font;
        double x, y;
        std::string run;
    };
    // The last case starts 1000 pixels left of the window, so that the later part of the long run
    // is what becomes visible. A mistake at a batch boundary would shift or drop those glyphs.
    const Case cases[] = {{font, 3, 5, "Quick \x01brown fox; Caf\xe9 | 0123"},
                          {font, 10.5, 20.25, "Half pixels"},
                          {&fonttest::SansFont(), -4, 60, "Wg@j \xc5\xdf"},
                          {font, -1000, 100, longRun}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawEachByte(*c.font, Color(255, 200, 40), c.x, c.y, c.run);
        glFinish();
        const auto eachByte = testsupport::ReadPixelsRGBA(0, 0, GL::WindowWidth, GL::WindowHeight);
        glClear(GL_COLOR_BUFFER_BIT);
        c.font->DrawText(Color(255, 200, 40), c.x, c.y, c.run);
        glFinish();
        const auto atOnce = testsupport::ReadPixelsRGBA(0, 0, GL::WindowWidth, GL::WindowHeight);
        // Compared inside EXPECT_TRUE so that a mismatch doesn't print two whole windows of bytes.
        EXPECT_TRUE(atOnce == eachByte);
        // Two blank windows would also be equal. Values of 0 and 255 are left out because a
        // cleared window can hold both, in colour and in alpha; the 200 and 40 of the text colour
        // and its smoothed edges do count.
        EXPECT_TRUE(std::any_of(atOnce.begin(), atOnce.end(), [](std::uint8_t v) { return v != 0 && v != 255; }))
            << "something was drawn";
    }
}

// The window's pixels after a drawing step on a cleared window.
template <typename Draw>
std::vector<std::uint8_t> PixelsOf(const Draw& draw) {
    glClear(GL_COLOR_BUFFER_BIT);
    draw();
    glFinish();
    return testsupport::ReadPixelsRGBA(0, 0, GL::WindowWidth, GL::WindowHeight);
}

// Counts bytes, not pixels, strictly between 0 and 255, which a window cleared to opaque black
// doesn't contain. It keeps the pixel comparisons from passing on empty pictures.
bool SomethingDrawn(const std::vector<std::uint8_t>& pixels) {
    return std::count_if(pixels.begin(), pixels.end(), [](std::uint8_t v) { return v != 0 && v != 255; }) > 1000;
}

TEST_F(FontDraw, LinesDrawnInOneCallHaveThePixelsOfEachPieceDrawnAlone) {
    // More glyphs than the run buffer holds, so later lines are written
    // over the front of the buffer after the earlier ones were drawn; a
    // selection's pieces in their colours.
    std::vector<std::string> texts;
    // Makes 24 lines of 240 characters, 5760 glyphs in all. Steps of 7 visit all 90 characters
    // before repeating, and adding the line number gives neighbouring lines different text, so a
    // line drawn from the wrong part of the buffer shows.
    for (int line = 0; line < 24; ++line) {
        std::string text;
        for (int i = 0; i < 240; ++i) text += char('!' + (i * 7 + line) % 90);
        texts.push_back(text);
    }
    // These are views into texts, which must be complete before this point and stay unchanged
    // while lines is in use.
    const Font::Lines lines(texts.begin(), texts.end());
    const Color color(255, 200, 40), selection(40, 120, 255);
    const int h = font->GetLineHeight();
    // The offsets put the selection at a visible place although the lines start far to the left:
    // -700 + 705 = 5 and 2 + 198 = 200, the position the byte-by-byte version uses below.
    auto inOneCall = [&](double x, double y) {
        return PixelsOf([&] {
            font->DrawLines(color, x, y, lines);
            font->DrawTextWithSelection(color, x + 705, y + 198, "abcdefgh", 3, 6, selection, false);
        });
    };
    // At whole pixels a line drawn byte by byte matches exactly.
    const auto eachByte = PixelsOf([&] {
        glPushMatrix();
        for (const std::string_view line : lines) {
            DrawEachByte(*font, color, -700, 2, line);
            glTranslated(0, h, 0);
        }
        // The line steps have moved the matrix down by 24 line heights, so it is restored before
        // the selection's pieces are drawn at absolute positions.
        glPopMatrix();
        DrawEachByte(*font, color, 5, 200, "abc");
        // The selection from 3 to 6 covers "def", which begins three advances in; the unselected
        // "gh" follows at six.
        DrawEachByte(*font, selection, 5 + 3 * a, 200, "def");
        DrawEachByte(*font, color, 5 + 6 * a, 200, "gh");
    });
    const auto wholePixels = inOneCall(-700, 2);
    EXPECT_TRUE(wholePixels == eachByte);
    EXPECT_TRUE(SomethingDrawn(wholePixels));
    // Anywhere, each line and piece drawn by a call of its own matches.
    const double x = -700.5, y = 2.25;
    const auto eachPiece = PixelsOf([&] {
        glPushMatrix();
        for (const std::string_view line : lines) {
            // Each line gets the same x and y and is moved down by the matrix, so both versions
            // have the same fractional part in their positions.
            font->DrawText(color, x, y, line);
            glTranslated(0, h, 0);
        }
        glPopMatrix();
        font->DrawText(color, x + 705, y + 198, "abc");
        font->DrawText(selection, x + 705 + 3 * a, y + 198, "def");
        font->DrawText(color, x + 705 + 6 * a, y + 198, "gh");
    });
    EXPECT_TRUE(inOneCall(x, y) == eachPiece);
    EXPECT_TRUE(SomethingDrawn(eachPiece));
}

// What a drawing call leaves bound: the GUI's fixed-function drawing
// around it needs no program, vertex array or texture on unit 0.
struct BoundState {
    GLint program = -1, vertexArray = -1, texture = -1, activeUnit = -1;
};

BoundState ReadBoundState() {
    BoundState state;
    glGetIntegerv(GL_CURRENT_PROGRAM, &state.program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &state.vertexArray);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &state.activeUnit);
    // The texture query answers for the active unit, so unit 0 is selected for it and the unit
    // found before is put back. Reading the state thus doesn't change it.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.texture);
    glActiveTexture(GLenum(state.activeUnit));
    return state;
}

TEST_F(FontDraw, EveryDrawingCallLeavesNoProgramVertexArrayOrTextureBound) {
    const Font::Lines lines = {"ab\tc", "de", ""};
    const Color white(255, 255, 255), green(0, 255, 0);
    struct Call {
        const char* name;
        std::function<void()> draw;
    };
    // The texts include tabs, carets, boxes, selections and an empty line, so that the paths which
    // draw several pieces or end early are checked for leftovers too.
    const Call calls[] = {
        {"DrawText", [&] { font->DrawText(white, 5, 5, "ab\tcd"); }},
        {"DrawTextWithCaret", [&] { font->DrawTextWithCaret(white, 5, 5, "a\tbc", 2, true); }},
        {"DrawTextCentered", [&] { font->DrawTextCentered(white, 50, 5, "abc"); }},
        {"DrawTextBoxed", [&] { font->DrawTextBoxed(white, 5, 5, "abc", green); }},
        {"DrawTextHighlighted", [&] { font->DrawTextHighlighted(white, 5, 5, "abcabc", "ca", green); }},
        {"DrawTextWithSelection", [&] { font->DrawTextWithSelection(white, 5, 5, "abcdef", 1, 4, green, true); }},
        {"DrawLines", [&] { font->DrawLines(white, 5, 5, lines); }},
        {"DrawLinesBoxed", [&] { font->DrawLinesBoxed(white, 5, 5, lines); }},
        {"DrawLinesWithCaret", [&] { font->DrawLinesWithCaret(white, 5, 5, lines, 4, true, 1, 0); }},
        {"DrawLinesWithSelection",
         [&] { font->DrawLinesWithSelection(white, 5, 5, lines, 1, 4, green, true, 0); }},
    };
    // Gives the first call a known unit to start from; each later call starts from the state its
    // predecessor was checked to leave.
    glActiveTexture(GL_TEXTURE0);
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        call.draw();
        const BoundState after = ReadBoundState();
        EXPECT_EQ(after.program, 0);
        EXPECT_EQ(after.vertexArray, 0);
        EXPECT_EQ(after.texture, 0);
        EXPECT_EQ(after.activeUnit, GL_TEXTURE0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(FontDraw, DrawnWidthEqualsTheMeasuredWidthWithTabs) {
    Font& sans = fonttest::SansFont();
    for (const std::string text : {"ab\tc", "\t", "abc\t\tx", "Wide\tand\tnarrow\t", "", "\x01\x02"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(font->DrawText(Color(0, 255, 0), 0, 0, text), font->GetTextWidth(text));
        EXPECT_EQ(sans.DrawText(Color(0, 255, 0), 0, 0, text), sans.GetTextWidth(text));
        // A caret adds nothing to the returned width, even where index 1 lies past the end, as in
        // the empty text.
        EXPECT_EQ(font->DrawTextWithCaret(Color(0, 255, 0), 0, 0, text, 1, true), font->GetTextWidth(text));
    }
}

TEST_F(FontDraw, TheRunAfterATabStartsAtItsStop) {
    // The first l takes one advance, which leaves a gap of 3a to the stop at 4a. That is more than
    // the minimum gap of a, so the second l starts at 10 + 4a.
    font->DrawText(Color(255, 255, 255), 10, 10, "l\tl");
    ReadWindow();
    // Columns lit: the first l near 10, the second near the stop 10 + 4a.
    std::vector<int> columns;
    for (int x = 0; x < GL::WindowWidth; ++x)
        for (int y = 0; y < GL::WindowHeight; ++y)
            if (Lit(At(x, y))) {
                columns.push_back(x);
                // One lit pixel is enough for a column. As x only grows, the list is sorted, and
                // its front and back are the leftmost and rightmost lit columns.
                break;
            }
    ASSERT_FALSE(columns.empty());
    EXPECT_LT(columns.front(), 10 + a);
    EXPECT_GE(columns.back(), 10 + 4 * a);
    EXPECT_LT(columns.back(), 10 + 5 * a);
    // Nothing may be lit between the two letters: the tab moves the pen but draws nothing.
    for (const int x : columns) EXPECT_TRUE(x < 10 + a || x >= 10 + 4 * a) << x;
}

TEST_F(FontDraw, BytesWithoutGlyphsDrawNothing) {
    EXPECT_EQ(font->DrawText(Color(255, 255, 255), 10, 10, "\x01\x02\x0d\x1f\x7f"), 0);
    ReadWindow();
    EXPECT_EQ(Where(Lit).count, 0);
}

TEST_F(FontDraw, TheCaretIsWhiteAtThePrefixWidthAndBlinks) {
    const Color red(255, 0, 0);
    // The text is pure red, so green and blue together can only come from the white caret. The
    // threshold of 60 passes over its faintest edge pixels.
    auto caretColumns = [&](std::int32_t caret, bool show) {
        glClear(GL_COLOR_BUFFER_BIT);
        font->DrawTextWithCaret(red, 40, 20, "abcd", caret, show);
        ReadWindow();
        return Where([](const Rgba& p) { return p.g > 60 && p.b > 60; });
    };
    const Box atStart = caretColumns(0, true);
    ASSERT_GT(atStart.count, 5);
    const Box atTwo = caretColumns(2, true);
    // Taking the difference of two caret positions cancels the caret image's own offset, leaving
    // exactly the width of the two characters before it.
    EXPECT_EQ(atTwo.left - atStart.left, 2 * a);
    EXPECT_GE(atStart.left, 40 - 1);
    EXPECT_LE(atStart.right, 40 - 1 + a);
    // An index beyond the text counts as its end: 99 puts the caret after the fourth character.
    const Box pastTheEnd = caretColumns(99, true);
    EXPECT_EQ(pastTheEnd.left - atStart.left, 4 * a);
    EXPECT_EQ(caretColumns(2, false).count, 0);
    CaretVisible = false;
    EXPECT_EQ(caretColumns(2, true).count, 0);
    // Switched on again before the empty text is drawn, so that the missing caret there is due to
    // the text and not to the blink flag.
    CaretVisible = true;
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(font->DrawTextWithCaret(red, 40, 20, "", 0, true), 0);
    ReadWindow();
    EXPECT_EQ(Where(Lit).count, 0) << "an empty text draws no caret";
}

TEST_F(FontDraw, TheCaretOfLinesCountsTheLinesAsJoined) {
    const Font::Lines lines = {"abc", "de"};
    // Index 4 passes the three characters of "abc" and leaves 1 in "de". The caret is therefore
    // expected one advance into the second line; the break between the lines takes up no index.
    font->DrawLinesWithCaret(Color(255, 0, 0), 10, 10, lines, 4, true, 0, 0);
    ReadWindow();
    const Box caret = Where([](const Rgba& p) { return p.g > 60 && p.b > 60; });
    ASSERT_GT(caret.count, 5);
    EXPECT_GE(caret.top, 10 + font->GetLineHeight()) << "on the second line";
    EXPECT_GE(caret.left, 10 + a - 1);
    EXPECT_LT(caret.right, 10 + 2 * a);
}

TEST_F(FontDraw, ASelectionIsDrawnInItsColour) {
    const int x = 10;
    // The ends are given in reverse, 4 before 1, and still select bytes 1 to 3, "bcd". These cover
    // the columns from x + a up to x + 4a.
    const int width = font->DrawTextWithSelection(Color(255, 0, 0), x, 10, "abcdef", 4, 1, Color(0, 255, 0), false);
    EXPECT_EQ(width, 6 * a);
    ReadWindow();
    const Box green = Where([](const Rgba& p) { return p.g > 0; });
    const Box red = Where([](const Rgba& p) { return p.r > 0; });
    ASSERT_GT(green.count, 10);
    EXPECT_GE(green.left, x + a);
    EXPECT_LE(green.right, x + 4 * a);
    // Looks for red inside the selected columns, which would mean the text was drawn in its own
    // colour as well as in the selection's.
    for (int column = x; column < x + 6 * a; ++column)
        for (int y = 0; y < GL::WindowHeight; ++y)
            if (At(column, y).r > 0) {
                EXPECT_TRUE(column < x + a || column >= x + 4 * a) << column;
            }
    EXPECT_GT(red.right, x + 4 * a);
    EXPECT_EQ(Where([](const Rgba& p) { return p.b > 0; }).count, 0) << "no caret";
}

TEST_F(FontDraw, LinesAreOneLineHeightApartAndBoxedLinesOnBlack) {
    // Blue makes the black boxes distinguishable from the background. The usual black is set again
    // once the pixels are read, because the clear colour is GL state that outlasts this test.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const int widest = font->DrawLinesBoxed(Color(255, 255, 255), 10, 10, {"ab", "abcd"});
    EXPECT_EQ(widest, 4 * a);
    ReadWindow();
    glClearColor(0, 0, 0, 1);
    const int h = font->GetLineHeight();
    // The second box reaches further right than the first.
    EXPECT_EQ(At(10 + 3 * a, 10 + h / 2).b, 255) << "beside the short first line: background";
    EXPECT_EQ(At(10 + 3 * a, 10 + h + h / 2).b, 0) << "within the longer second line's box";
    // The text starts at 10, so column 8 is the box's first and column 7 still shows the
    // background.
    EXPECT_EQ(At(10 - 2, 10 + h + 1).b, 0) << "the box begins two pixels before the text";
    EXPECT_EQ(At(10 - 3, 10 + h + 1).b, 255);
    EXPECT_EQ(At(10, 10 + 2 * h + 1).b, 255) << "below the last line";
}

TEST_F(FontDraw, TheThreeStartUpFontsArePictured) {
    // Drops fonts that an earlier test may have left in the globals, so that LoadFonts really
    // loads. They are released again at the end for the same reason.
    ReleaseFonts();
    ASSERT_TRUE(LoadFonts());
    glClear(GL_COLOR_BUFFER_BIT);
    const Color white(255, 255, 255);
    DefaultFont->DrawText(white, 4, 4, "Default: Velkora 0123");
    DefaultFont->DrawTextHighlighted(white, 4, 24, "Find the needle here", "needle", Color(255, 200, 0));
    SmallFont->DrawText(white, 4, 48, "Small: the quick brown fox");
    SmallFont->DrawTextWithSelection(white, 4, 64, "Selected words", 2, 8, Color(80, 160, 255), true);
    FixedFont->DrawLines(white, 4, 88, {"Fixed: int x = 42;", "\tTab\tstops", "Caf\xe9 \xfc\xdf"});
    fonttest::SansFont().DrawTextCentered(Color(0, 255, 128), 128, 150, "Large");
    ReadWindow();
    EXPECT_GT(Where(Lit).count, 500);
    const auto path = SaveWindowPng("Fonts.png");
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    std::printf("picture: %s\n", path.string().c_str());
    ReleaseFonts();
}

}  // namespace
