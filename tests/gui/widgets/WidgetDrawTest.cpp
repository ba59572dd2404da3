// What the widgets draw, read back from the test window: the button's face
// in its three states and its caption under the mouse, the arrow buttons
// pointing the way they move, the slider's handle where its position puts
// it, and a label's highlighted text. Each test saves a PNG of the window.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/textures/TextureManager.h"
#include "gl/window/GLState.h"
#include "gui/controls/TreeState.h"
#include "gui/support/ArrowPointing.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"

using widgettest::Rgba;

namespace {

using widgettest::IsColour;
using widgettest::Same;

class WidgetDraw : public widgettest::WidgetDrawFixture {};

}  // namespace

// The widgets' first two numbers are top and left, so this button sits at x 30, y 40, whereas
// HoldOver and WindowPixel take x before y. The same point is read in each state, after a Redraw,
// because a state change only shows in the window once a new frame is drawn.
TEST_F(WidgetDraw, AButtonFaceIsDarkGreyPressedLighterAndDisabledDarker) {
    const auto button = std::make_shared<Button>("B", 40, 30, String("OK"));
    root->AddChild(button);
    // A point on the face, away from the caption and the bevel.
    const int x = 30 + 4, y = 40 + button->GetHeight() / 2;
    Redraw();
    EXPECT_TRUE(IsColour(WindowPixel(x, y), 51, 51, 51));
    SaveWindowPng("button-normal.png");

    HoldOver(button, 35, 45, true);
    Redraw();
    EXPECT_TRUE(IsColour(WindowPixel(x, y), 86, 86, 86)) << "pressed while the left button is held over it";
    SaveWindowPng("button-pressed.png");

    // The mouse button is let go and the hover cleared before disabling, so that the darker grey
    // comes from the disabled state alone and not from a press or highlight left over from the
    // step before.
    HoldOver(button, 35, 45, false);
    Control::SetMouseOver(nullptr);
    button->Disable();
    Redraw();
    EXPECT_TRUE(IsColour(WindowPixel(x, y), 24, 24, 24));
}

TEST_F(WidgetDraw, TheBevelIsLightTopLeftAndDarkBottomRightAndSwapsWhenPressed) {
    const auto button = std::make_shared<Button>("B", 40, 30, String("OK"));
    root->AddChild(button);
    // The constructor is given no size, so the edges are worked out from what the button reports.
    // Sampling at half the width keeps clear of the corners, where light and dark lines meet.
    const int w = button->GetWidth(), h = button->GetHeight();
    // A line on y = k lights window row 40 + k: the outer bottom line (y = h)
    // falls on the row just below the face, the inner one (y = h - 1) on its
    // last row.
    Redraw();
    EXPECT_TRUE(IsColour(WindowPixel(30 + w / 2, 40), 153, 153, 153)) << "top edge";
    EXPECT_TRUE(IsColour(WindowPixel(30 + w / 2, 40 + h - 1), 10, 10, 10)) << "inner bottom line";
    EXPECT_TRUE(IsColour(WindowPixel(30 + w / 2, 40 + h), 10, 10, 10)) << "outer bottom line";
    HoldOver(button, 35, 45, true);
    Redraw();
    EXPECT_TRUE(IsColour(WindowPixel(30 + w / 2, 40), 10, 10, 10)) << "pressed: top edge dark";
    EXPECT_TRUE(IsColour(WindowPixel(30 + w / 2, 41), 10, 10, 10)) << "pressed: inner line along the top";
    EXPECT_TRUE(IsColour(WindowPixel(30 + w / 2, 40 + h), 153, 153, 153)) << "pressed: bottom edge light";
}

TEST_F(WidgetDraw, TheCaptionTakesTheHighlightColourUnderTheMouse) {
    const auto button = std::make_shared<Button>("B", 40, 30, String("MMMM"));
    root->AddChild(button);
    // The pointer is over the button with the mouse button up, which separates the hover colour
    // from the pressed look.
    HoldOver(button, 35, 45, false);
    Redraw();
    SaveWindowPng("button-caption-highlight.png");
    // Only pixels of exactly the wanted colour are meant to count, so blended glyph edges may fall
    // out; a threshold of 10 asks for solid strokes without depending on the font. No white at all
    // shows that the highlight replaces the white caption and is not drawn over it.
    int highlight = 0, white = 0;
    for (int y = 40; y < 40 + button->GetHeight(); ++y)
        for (const Rgba& p : Row(y, 30, 30 + button->GetWidth())) {
            highlight += IsColour(p, 128, 128, 255) ? 1 : 0;
            white += IsColour(p, 255, 255, 255) ? 1 : 0;
        }
    EXPECT_GT(highlight, 10) << "the glyphs' cores in (128, 128, 255)";
    EXPECT_EQ(white, 0);
}

// Each arrow button points the way it moves, and shows its picture as
// stored: the tree's collapsed arrow draws the right arrow's picture
// unmirrored too, so both agree.
TEST_F(WidgetDraw, EachArrowButtonPointsTheWayItMovesWithItsPictureAsStored) {
    struct Case {
        const char* name;
        std::shared_ptr<ArrowButton> button;
        int picture;
        widgettest::Pointing expected;
    };
    // The left and right buttons take no size while the up and down ones are given 16 x 16. The
    // checks below read a 16 x 16 square for all four, so they also rely on the first two having
    // that size.
    const Case cases[] = {
        {"Left", std::make_shared<LeftButton>("Left", 40, 30), LeftButton::Picture, widgettest::Pointing::Left},
        {"Right", std::make_shared<RightButton>("Right", 40, 30), RightButton::Picture, widgettest::Pointing::Right},
        {"Up", std::make_shared<UpButton>("Up", 40, 30, 16, 16), UpButton::Picture, widgettest::Pointing::Up},
        {"Down", std::make_shared<DownButton>("Down", 40, 30, 16, 16), DownButton::Picture,
         widgettest::Pointing::Down},
    };
    const auto pixel = [](int x, int y) { return WindowPixel(x, y); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The four buttons share one position, so the previous one has to go before the next is
        // drawn.
        root->ClearChildren();
        root->AddChild(c.button);
        Redraw();
        SaveWindowPng(std::string("arrow-") + c.name + ".png");
        const widgettest::Pointing drawn = widgettest::ArrowPointing(30, 40, 16, 16, pixel);
        EXPECT_EQ(drawn, c.expected) << "drawn pointing " << widgettest::Name(drawn);
        // The same picture drawn plainly beside it.
        const std::unique_ptr<TextureHandle> picture = TextureManager::Instance().GetResource(c.picture);
        {
            // The picture goes straight into the frame that already holds the button, with no
            // Redraw in between, so both can be read from the same frame. Texturing is switched on
            // just for this draw.
            GL::MatrixGuard matrix;
            glEnable(GL_TEXTURE_2D);
            picture->Draw(60, 40, 16, 16, 255, false);
            glDisable(GL_TEXTURE_2D);
        }
        // The drawing must be complete before its pixels are read back.
        glFinish();
        // Rows 40 to 55 are compared, columns 30 to 45 of the button against columns 60 to 75 of
        // the plain picture. A mirrored picture would fail here even if its direction were judged
        // right.
        for (int y = 40; y < 56; ++y) {
            const std::vector<Rgba> button = Row(y, 30, 46);
            const std::vector<Rgba> plain = Row(y, 60, 76);
            for (int i = 0; i < 16; ++i)
                EXPECT_TRUE(Same(button[std::size_t(i)], plain[std::size_t(i)])) << "row " << y << " column " << i;
        }
    }
}

TEST_F(WidgetDraw, TheSliderHandleStandsWhereThePositionPutsIt) {
    const auto slider = std::make_shared<Slider>("S", 40, 30, 200, 16, true);
    root->AddChild(slider);
    // Row 48 is the middle of the 16 pixel high slider, so it crosses both the track and the
    // handle.
    const int y = 40 + 8;
    slider->SetPosition(0.25f, false);
    Redraw();
    // The row is copied out before the slider moves, as the next Redraw replaces the frame. Index
    // 0 is window column 30, the slider's left edge.
    const std::vector<Rgba> quarter = Row(y, 30, 230);
    slider->SetPosition(0.75f, false);
    Redraw();
    SaveWindowPng("slider-three-quarters.png");
    const std::vector<Rgba> threeQuarters = Row(y, 30, 230);
    // d = (200 - 18) x position: handles from d + 3 to d + 19.
    const int d1 = int(182 * 0.25f), d3 = int(182 * 0.75f);
    // With d1 = int(45.5) = 45 and d3 = int(136.5) = 136 the handles cover columns 48 to 63 and
    // 139 to 154. Everything else must be equal in both frames; the count of differing columns
    // guards against passing when no handle is drawn at all.
    int differing = 0;
    for (int x = 0; x < 200; ++x) {
        const bool inHandle = (x >= d1 + 3 && x < d1 + 19) || (x >= d3 + 3 && x < d3 + 19);
        if (!inHandle) {
            EXPECT_TRUE(Same(quarter[std::size_t(x)], threeQuarters[std::size_t(x)])) << "track at " << x;
        }
        if (!Same(quarter[std::size_t(x)], threeQuarters[std::size_t(x)])) ++differing;
    }
    EXPECT_GT(differing, 8) << "the handle differs from the track";
    // The handle must look the same in both places: column 48 + i of the first frame against 139 +
    // i of the second.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(Same(quarter[std::size_t(d1 + 3 + i)], threeQuarters[std::size_t(d3 + 3 + i)])) << "handle " << i;
}

TEST_F(WidgetDraw, AZeroRangeSliderDrawsItsHandleAtTheStart) {
    float variable = 2.0f;
    const auto slider = std::make_shared<Slider>("S", 40, 30, 200, 16, true);
    // The variable and all three numbers are 2, so a position computed as offset over range would
    // be 0 / 0. The reference slider, set to position 0 by hand, shows what the result should look
    // like.
    slider->Bind(&variable, 2, 2, 2);
    const auto reference = std::make_shared<Slider>("R", 70, 30, 200, 16, true);
    reference->SetPosition(0.0f, false);
    root->AddChild(slider);
    root->AddChild(reference);
    root->Update();
    Redraw();
    SaveWindowPng("slider-zero-range.png");
    // Rows 48 and 78 are the middle rows of the two sliders, 8 below their tops at 40 and 70.
    const std::vector<Rgba> bound = Row(48, 30, 230), atStart = Row(78, 30, 230);
    for (int x = 0; x < 200; ++x) EXPECT_TRUE(Same(bound[std::size_t(x)], atStart[std::size_t(x)])) << x;
}

TEST_F(WidgetDraw, ALabelDrawsInItsColourAndInTheHighlightUnderTheMouse) {
    const auto label = std::make_shared<Label>("L", 40, 30, 0, String("MMMM"), Label::AlignLeft);
    // Pure green cannot be confused with the highlight (128, 128, 255), so each count belongs to
    // one state only.
    label->textColor = Color(0, 255, 0, 255);
    root->AddChild(label);
    // Counts matching pixels over the label's whole rectangle in the current frame, so a Redraw
    // has to come before each call.
    auto count = [&](int r, int g, int b) {
        int n = 0;
        for (int y = 40; y < 40 + label->GetHeight(); ++y)
            for (const Rgba& p : Row(y, 30, 30 + label->GetWidth())) n += IsColour(p, r, g, b) ? 1 : 0;
        return n;
    };
    Redraw();
    EXPECT_GT(count(0, 255, 0), 10);
    HoldOver(label, 35, 45, false);
    Redraw();
    SaveWindowPng("label-highlight.png");
    EXPECT_GT(count(128, 128, 255), 10);
    EXPECT_EQ(count(0, 255, 0), 0);
}

TEST_F(WidgetDraw, WhileTheLeftButtonIsHeldOnASliderItsValueShowsBesideThePointer) {
    const auto slider = std::make_shared<Slider>("S", 40, 30, 200, 16, true);
    root->AddChild(slider);
    // The pointer will be at (100, 45), so the search starts at column 120. Starting at row 60
    // leaves out the slider itself, which ends at row 55, and the two line heights and 20 spare
    // columns allow for the box's margins.
    auto whiteBeside = [&] {
        int n = 0;
        for (int y = 60; y < 60 + 2 * LineHeight(); ++y)
            for (const Rgba& p : Row(y, 120, 120 + TextWidth("0.500000") + 20)) n += IsColour(p, 255, 255, 255) ? 1 : 0;
        return n;
    };
    HoldOver(slider, 100, 45, false);
    Redraw();
    EXPECT_EQ(whiteBeside(), 0) << "nothing while the button is up";
    HoldOver(slider, 100, 45, true);
    Redraw();
    SaveWindowPng("slider-value-box.png");
    EXPECT_GT(whiteBeside(), 10) << "the value's glyphs 20 units right of and below the pointer";
}

TEST_F(WidgetDraw, AnIncrementalSliderFillsABarFromTheTrackStartToTheHandle) {
    const auto plain = std::make_shared<Slider>("P", 40, 30, 200, 16, true);
    const auto bar = std::make_shared<IncrementalSlider>("I", 70, 30, 200, 16, true);
    // Both sliders get the same position, so any difference between them is the bar. The cast
    // gives the two list elements one type, which the braced list needs.
    for (const auto& s : {plain, std::static_pointer_cast<Slider>(bar)}) {
        s->SetPosition(0.75f, false);
        root->AddChild(s);
    }
    Redraw();
    SaveWindowPng("slider-incremental.png");
    // d = int(182 x 0.75) = 136: the bar spans x 9 to 147 and y 6 to 10,
    // under the track, whose groove (rows 7 and 8) lets it show; the handle
    // covers x 139 to 155.
    const int d = int(182 * 0.75f), cap = 18, h = bar->GetHeight();
    // barEnd = 136 + 9 + 2 = 147 and handleStart = 136 + 3 = 139, so the bar's last columns lie
    // beneath the handle.
    const int barEnd = d + cap / 2 + 2, handleStart = d + 3;
    int lit = 0;
    for (int y = 0; y < h; ++y) {
        const std::vector<Rgba> withBar = Row(70 + y, 30, 230), without = Row(40 + y, 30, 230);
        for (int x = 0; x < 200; ++x) {
            const Rgba& a = withBar[std::size_t(x)];
            const Rgba& b = without[std::size_t(x)];
            const bool inBar = x >= cap / 2 && x < barEnd && y >= h / 2 - 2 && y < h / 2 + 2;
            if (!inBar) {
                EXPECT_TRUE(Same(a, b)) << x << ", " << y;
            }
            // Brightness is judged only where nothing else covers the bar: past the 18 pixel end
            // cap, before the handle, and on the two groove rows.
            if (inBar && x >= cap && x < handleStart && (y == 7 || y == 8)) {
                EXPECT_GT(a.r, b.r + 100) << "the bar lights the groove at " << x << ", " << y;
                ++lit;
            }
        }
    }
    // 2 x (139 - 18) = 242 pixels; this fails if the conditions above ever select fewer, which
    // would leave the bar untested.
    EXPECT_EQ(lit, 2 * (handleStart - cap));

    bar->Disable();
    Redraw();
    // Column 60 on row 7 lies in the groove, between the end cap and the handle, on both sliders.
    // The plain one gives the groove's own shade to measure the dark bar against.
    const Rgba disabled = WindowPixel(30 + 60, 70 + 7), plainGroove = WindowPixel(30 + 60, 40 + 7);
    EXPECT_LT(disabled.r, plainGroove.r + 20) << "a disabled slider's bar is dark (24, 24, 24)";
    EXPECT_GT(disabled.r, plainGroove.r) << "but drawn";
}

TEST_F(WidgetDraw, AVerticalSlidersHandleStandsWhereThePositionPutsIt) {
    const auto slider = std::make_shared<Slider>("V", 20, 40, 16, 200, false);
    root->AddChild(slider);
    slider->SetPosition(0.25f, false);
    Redraw();
    std::vector<std::vector<Rgba>> quarter;
    // All 200 rows are kept because the second Redraw overwrites the window; the later rows are
    // then read live against these.
    for (int y = 20; y < 220; ++y) quarter.push_back(Row(y, 40, 40 + slider->GetWidth()));
    slider->SetPosition(0.75f, false);
    Redraw();
    SaveWindowPng("slider-vertical.png");
    const int d1 = int(182 * 0.25f), d3 = int(182 * 0.75f);
    int differing = 0;
    for (int y = 0; y < 200; ++y) {
        const std::vector<Rgba> now = Row(20 + y, 40, 40 + slider->GetWidth());
        const bool inHandle = (y >= d1 + 3 && y < d1 + 19) || (y >= d3 + 3 && y < d3 + 19);
        bool rowDiffers = false;
        // One differing pixel anywhere across the width marks the row as changed.
        for (std::size_t x = 0; x < now.size(); ++x) rowDiffers = rowDiffers || !Same(now[x], quarter[std::size_t(y)][x]);
        if (!inHandle) {
            EXPECT_FALSE(rowDiffers) << "track row " << y;
        }
        differing += rowDiffers ? 1 : 0;
    }
    EXPECT_GT(differing, 8) << "the handle differs from the track";
    // Stored rows 48 to 63 are matched with rows 139 to 154 of the second frame, which start at
    // window row 20 + 139 = 159.
    for (int i = 0; i < 16; ++i)
        for (std::size_t x = 0; x < quarter[0].size(); ++x)
            EXPECT_TRUE(Same(quarter[std::size_t(d1 + 3 + i)][x], Row(20 + d3 + 3 + i, 40, 40 + slider->GetWidth())[x]))
                << "handle row " << i;
}
