// What a scrolling control draws, read back: the content moved by the
// scroll offsets and cut to the visible area, the bars beside it, the border
// around the visible area only, and the grey shade of a disabled control.
// Each test saves a PNG of the window.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>
#include <vector>

#include "gl/window/GLState.h"
#include "gui/controls/DrawnArea.h"
#include "gui/controls/TreeState.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/support/LayoutStandIns.h"
#include "gui/support/WidgetDrawFixture.h"

using widgettest::Rgba;

namespace {

constexpr int ViewLeft = 40, ViewTop = 30, ViewSize = 200;
constexpr int StripeHeight = 50;

// The colour of stripe i of the content.
Color Stripe(int i) { return Color(std::uint8_t(40 + 20 * i), std::uint8_t(220 - 20 * i), 120, 255); }

::testing::AssertionResult Near(const Rgba& actual, int r, int g, int b, int tolerance = 0) {
    if (std::abs(actual.r - r) <= tolerance && std::abs(actual.g - g) <= tolerance &&
        std::abs(actual.b - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << ") instead of (" << r << ", " << g << ", " << b << ")";
}

::testing::AssertionResult IsStripe(const Rgba& actual, int i) {
    const Color c = Stripe(i);
    return Near(actual, c.r, c.g, c.b);
}

// A stripe that counts its draws.
class CountedStripe : public Control {
public:
    using Control::Control;
    void Draw() override {
        ++draws;
        Control::Draw();
    }
    bool IsExpanded() override { return expanded; }
    int draws = 0;
    bool expanded = false;
};

class ScrollingDraw : public widgettest::WidgetDrawFixture {
protected:
    void SetUp() override {
        WidgetDrawFixture::SetUp();
        view = std::make_shared<ScrollingControl>("View", ViewTop, ViewLeft, ViewSize, ViewSize);
        root->AddChild(view);
    }
    void TearDown() override {
        GLboolean scissor = GL_TRUE;
        glGetBooleanv(GL_SCISSOR_TEST, &scissor);
        EXPECT_FALSE(scissor) << "the scissor test ends with the draw";
        WidgetDrawFixture::TearDown();
    }
    // A content of horizontal stripes, each 50 high, that keeps its size.
    void UseStripes(int width, int stripes) {
        const auto content = guitest::Keeps(width, stripes * StripeHeight);
        for (int i = 0; i < stripes; ++i) {
            const auto stripe = std::make_shared<Control>("Stripe", i * StripeHeight, 0, width, StripeHeight);
            stripe->drawBackground = true;
            stripe->backgroundColor = Stripe(i);
            content->AddChild(stripe);
        }
        view->SetContent(content);
    }
    // A pixel at (x, y) of the view's frame.
    static Rgba ViewPixel(int x, int y) { return WindowPixel(ViewLeft + x, ViewTop + y); }

    std::shared_ptr<ScrollingControl> view;
};

}  // namespace

TEST_F(ScrollingDraw, ScrolledContentIsDrawnMovedAndCutToTheVisibleArea) {
    UseStripes(150, 10);
    view->verticalScrollbar->SetPosition(1.0f, false);
    Redraw();
    SaveWindowPng("scrolling-vertical-bottom.png");
    EXPECT_TRUE(IsStripe(ViewPixel(60, 10), 6)) << "300 units scrolled: y 10 shows content y 310";
    EXPECT_TRUE(IsStripe(ViewPixel(60, 198), 9)) << "the last stripe reaches the bottom";
    EXPECT_TRUE(Near(WindowPixel(ViewLeft + 60, ViewTop - 5), 0, 0, 0)) << "nothing above the view";
    EXPECT_TRUE(Near(WindowPixel(ViewLeft + 60, ViewTop + ViewSize + 5), 0, 0, 0)) << "nothing below it";

    view->verticalScrollbar->SetPosition(0.0f, false);
    Redraw();
    EXPECT_TRUE(IsStripe(ViewPixel(60, 10), 0));
    EXPECT_TRUE(IsStripe(ViewPixel(60, 198), 3));
    EXPECT_TRUE(Near(WindowPixel(ViewLeft + 60, ViewTop + ViewSize + 5), 0, 0, 0)) << "the rest is cut off";
}

TEST_F(ScrollingDraw, WithBothBarsTheContentStopsAtTheBarsAndTheBorderSurroundsTheVisibleArea) {
    UseStripes(500, 10);
    ASSERT_EQ(view->scrollMode, ScrollingControl::ModeBothBars);
    const int a = ViewSize - view->verticalScrollbar->width;
    const int b = ViewSize - view->horizontalScrollbar->height;
    Redraw();
    SaveWindowPng("scrolling-both-bars.png");
    EXPECT_TRUE(IsStripe(ViewPixel(a - 3, b - 3), 3)) << "content just inside the visible area";
    for (const int x : {a + 2, a + 6}) EXPECT_FALSE(IsStripe(ViewPixel(x, b / 2), b / 2 / StripeHeight)) << x;
    EXPECT_FALSE(IsStripe(ViewPixel(a / 2, b + 2), b / StripeHeight)) << "no content over the horizontal bar";
    // The strip's lines at x = 1 and x = a light the columns 0 and a - 1.
    EXPECT_TRUE(Near(ViewPixel(0, b / 2), 0, 0, 250)) << "the border's left line";
    EXPECT_TRUE(Near(ViewPixel(a - 1, b / 2), 0, 0, 250)) << "the border's right line, beside the bar";
    EXPECT_TRUE(Near(ViewPixel(a / 2, b - 1), 0, 0, 250)) << "the border's bottom line";
    EXPECT_TRUE(Near(ViewPixel(a / 2, 0), 0, 0, 250)) << "the border's top line";

    Control::SetMouseOver(view);
    Redraw();
    EXPECT_TRUE(Near(ViewPixel(0, b / 2), 128, 128, 255)) << "lit under the mouse";
}

TEST_F(ScrollingDraw, ADisabledViewIsShadedGrey) {
    UseStripes(150, 10);
    view->drawBorder = false;
    Redraw();
    const Rgba enabled = ViewPixel(60, 10);
    view->Disable();
    Redraw();
    SaveWindowPng("scrolling-disabled.png");
    // (24, 24, 24) over the content at a third of the GUI's opacity.
    const auto shaded = [](int c) { return (c * (255 - 85) + 24 * 85) / 255; };
    EXPECT_TRUE(Near(ViewPixel(60, 10), shaded(enabled.r), shaded(enabled.g), shaded(enabled.b), 2));
    EXPECT_TRUE(Near(ViewPixel(60, 10), shaded(Stripe(0).r), shaded(Stripe(0).g), shaded(Stripe(0).b), 2));
    EXPECT_EQ(GuiOpacity, 255) << "the opacity is restored";
}

TEST_F(ScrollingDraw, OnlyTheItemsNearTheVisibleAreaAreDrawnWhenTheViewAsks) {
    // 40 stripes of 50 in a view of 200: scrolled to 300, the view shows
    // stripes 6 to 9; stripes 5 and 10 are within the margin, and stripe 1
    // is expanded (an open list may reach into view).
    const auto content = guitest::Keeps(150, 40 * StripeHeight);
    std::vector<std::shared_ptr<CountedStripe>> stripes;
    for (int i = 0; i < 40; ++i) {
        stripes.push_back(std::make_shared<CountedStripe>("Stripe", i * StripeHeight, 0, 150, StripeHeight));
        stripes.back()->drawBackground = true;
        stripes.back()->backgroundColor = Stripe(i % 10);
        content->AddChild(stripes.back());
    }
    stripes[1]->expanded = true;
    view->SetContent(content);
    const float scrolled = 300.0f / float(40 * StripeHeight - ViewSize);
    view->verticalScrollbar->SetPosition(scrolled + 0.0001f, false);
    ASSERT_EQ(view->GetScrollY(), 300.0f);
    Redraw();
    for (int i = 0; i < 40; ++i) EXPECT_EQ(stripes[i]->draws, 1) << "by default every item draws: stripe " << i;

    for (const auto& stripe : stripes) stripe->draws = 0;
    view->drawsOnlyItemsInView = true;
    Redraw();
    ASSERT_GE(DrawnArea::Margin, 0);
    ASSERT_LT(DrawnArea::Margin, StripeHeight);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(stripes[i]->draws, i == 1 || (i >= 5 && i <= 10) ? 1 : 0) << "stripe " << i;
    EXPECT_TRUE(IsStripe(ViewPixel(60, 10), 6)) << "the view still shows what it showed";
    EXPECT_TRUE(IsStripe(ViewPixel(60, 198), 9));

    EXPECT_FALSE(DrawnArea::HidesChild(*content, *stripes[0])) << "the area ends with the draw";
}
