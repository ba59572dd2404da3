// ScrollingControl at tree level: which bars a content needs and how they
// are arranged, the scroll offsets (position 1 shows the far end exactly),
// wheel steps, the preferred and least sizes, replacing the content, and
// where a click lands: on a bar, or in the content at the scrolled point.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "gui/layouts/SharedSpacers.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/support/LayoutStandIns.h"
#include "gui/support/RecordingControl.h"
#include "gui/support/WidgetFixture.h"

using guitest::BoxOf;
using guitest::Keeps;

namespace {

// Checks the layout, scrolling and hit testing of a ScrollingControl without reading any pixels.
// Most tests get a 200 by 200 view from ViewOf, whose content has a fixed size, so the bars and
// scroll ranges follow from simple subtraction. They then move a bar, send a wheel event or swap
// the content, and read back boxes, offsets and signals. ScrollModes runs one test body over a
// table of content sizes. The last test hangs the view under the fixture's root, because it
// follows a click down the chain of ancestors.
class ScrollingTest : public widgettest::WidgetFixture {
protected:
    // The results can be read straight after this call, since SetContent already arranges the
    // bars. Each call replaces the content member, so a test that makes several views can reach
    // just the latest content through it.
    std::shared_ptr<ScrollingControl> ViewOf(int contentWidth, int contentHeight) {
        auto view = std::make_shared<ScrollingControl>("View", 0, 0, 200, 200);
        content = Keeps(contentWidth, contentHeight);
        view->SetContent(content);
        return view;
    }
    // The point (50, 50) lies inside the view and clear of both bars. A positive step moves the
    // vertical bar towards 0, a negative one towards 1.
    static MouseEventArgs Wheel(int step) {
        MouseEventArgs e(50, 50, 0);
        e.type = MouseEventType::Wheel;
        e.wheel = step;
        return e;
    }

    // The content of the view made last by ViewOf, kept so that a test can check its box and
    // children or pass it in again.
    std::shared_ptr<guitest::StandIn> content;
};

// One row of the table: the content's size, and the mode and visible bars that a 200 by 200 view
// must choose for it.
struct ModeCase {
    int contentWidth, contentHeight;
    std::int32_t mode;
    bool vertical, horizontal;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << "contents " << c.contentWidth << " x " << c.contentHeight << ", mode " << c.mode;
}

class ScrollModes : public ScrollingTest, public ::testing::WithParamInterface<ModeCase> {};

}  // namespace

TEST_P(ScrollModes, TheContentGetsTheBarsItDoesNotFitWithout) {
    const ModeCase& c = GetParam();
    const auto view = ViewOf(c.contentWidth, c.contentHeight);
    EXPECT_EQ(view->scrollMode, c.mode);
    EXPECT_EQ(!view->verticalScrollbar->hidden, c.vertical);
    EXPECT_EQ(!view->horizontalScrollbar->hidden, c.horizontal);
    // The view keeps its own rectangle in every mode; the bars take their room from the inside.
    EXPECT_EQ(BoxOf(*view), (Box{0, 0, 200, 200}));
    const int lh = LineHeight();
    // Boxes read top, left, width, height. With both bars each one stops at 180 to leave the
    // corner free, while a single bar runs the full 200. The fixed 180 and 20 go with a line
    // height of 20, so a different font height in the fixture would upset this case first.
    switch (c.mode) {
        case ScrollingControl::ModeBothBars:
            EXPECT_EQ(BoxOf(*view->corner), (Box{180, 180, 20, 20})) << "the corner between the bars";
            EXPECT_EQ(BoxOf(*view->verticalScrollbar), (Box{0, 180, lh, 180}));
            EXPECT_EQ(BoxOf(*view->horizontalScrollbar), (Box{180, 0, 180, lh}));
            break;
        case ScrollingControl::ModeVerticalBar:
            EXPECT_EQ(BoxOf(*view->verticalScrollbar), (Box{0, 200 - lh, lh, 200}));
            break;
        case ScrollingControl::ModeHorizontalBar:
            EXPECT_EQ(BoxOf(*view->horizontalScrollbar), (Box{200 - lh, 0, 200, lh}));
            break;
        default:
            EXPECT_EQ(BoxOf(*content), (Box{0, 0, 200, 200})) << "a content that fits fills the view";
    }
}

// The small sizes, 150 and 100, also fit into the 180 left beside a bar, so in no row does one bar
// make the other necessary.
INSTANTIATE_TEST_SUITE_P(ContentsIn200By200, ScrollModes,
                         ::testing::Values(ModeCase{150, 500, ScrollingControl::ModeVerticalBar, true, false},
                                           ModeCase{500, 150, ScrollingControl::ModeHorizontalBar, false, true},
                                           ModeCase{500, 500, ScrollingControl::ModeBothBars, true, true},
                                           ModeCase{100, 100, ScrollingControl::ModeNoBars, false, false}));

// The scroll range is the content's size less the visible size. With one bar that is 500 - 200 =
// 300. With both, each bar takes a line height from the other direction: at 20 that gives 500 -
// 180 = 320, and 500 - 320 = 180 is where the bar begins.
TEST_F(ScrollingTest, AtPositionOneTheFarEndLiesExactlyAtTheEdgeOfTheVisibleArea) {
    const int lh = LineHeight();
    const auto vertical = ViewOf(150, 500);
    vertical->verticalScrollbar->SetPosition(1.0f, false);
    EXPECT_EQ(vertical->GetScrollY(), 300.0f);
    EXPECT_EQ(vertical->GetScrollX(), 0.0f) << "no horizontal bar";
    EXPECT_EQ(500 - int(vertical->GetScrollY()), vertical->height) << "the bottom at the view's bottom";

    const auto both = ViewOf(500, 500);
    both->verticalScrollbar->SetPosition(1.0f, false);
    both->horizontalScrollbar->SetPosition(1.0f, false);
    EXPECT_EQ(500 - int(both->GetScrollY()), 200 - lh) << "the bottom at the top of the horizontal bar";
    EXPECT_EQ(500 - int(both->GetScrollX()), 200 - lh) << "the right end at the vertical bar";

    const auto horizontal = ViewOf(500, 150);
    horizontal->horizontalScrollbar->SetPosition(0.5f, false);
    EXPECT_EQ(horizontal->GetScrollX(), 150.0f);
    EXPECT_EQ(horizontal->GetScrollY(), 0.0f);
}

// Rounding down alone would not give the first result: 300 x 0.009 is 2.7, which would still
// scroll by 2. The expected 0 therefore proves a separate threshold.
TEST_F(ScrollingTest, PositionsBelowOneHundredthScrollNothing) {
    const auto view = ViewOf(150, 500);
    view->verticalScrollbar->SetPosition(0.009f, false);
    EXPECT_EQ(view->GetScrollY(), 0.0f);
    view->verticalScrollbar->SetPosition(0.011f, false);
    EXPECT_EQ(view->GetScrollY(), 3.0f) << "floor(300 x 0.011)";
}

TEST_F(ScrollingTest, AWheelStepMovesTheVerticalBarByATwentiethAndIsConsumed) {
    const auto view = ViewOf(150, 500);
    std::vector<float> fired;
    view->verticalScrollbar->valueChanged.connect([&](std::shared_ptr<Slider>, float v) { fired.push_back(v); });
    // Starting at 0.02 makes the first step overshoot: 0.02 - 0.05 is below 0 and must be clamped.
    // The signal is already connected here, so the later count of two also shows that passing
    // false keeps SetPosition silent.
    view->verticalScrollbar->SetPosition(0.02f, false);
    MouseEventArgs away = Wheel(1);
    view->OnMouseWheel(away);
    EXPECT_EQ(view->verticalScrollbar->GetPosition(), 0.0f) << "clamped at the top";
    EXPECT_TRUE(away.consumed);
    MouseEventArgs towards = Wheel(-1);
    view->OnMouseWheel(towards);
    EXPECT_FLOAT_EQ(view->verticalScrollbar->GetPosition(), 0.05f);
    EXPECT_EQ(fired.size(), 2u) << "each step fires the bar's signal";

    const auto wide = ViewOf(500, 150);
    // A hidden bar still accepts a position set directly, which gives the wheel step a value it
    // could wrongly change.
    wide->verticalScrollbar->SetPosition(0.5f, false);
    MouseEventArgs hidden = Wheel(1);
    wide->OnMouseWheel(hidden);
    EXPECT_EQ(wide->verticalScrollbar->GetPosition(), 0.5f) << "a hidden bar does not move";
}

// GetWidth and GetHeight give the preferred size, not the current one: the view is built 200 by
// 200 and still answers 0. After the layout the answer is 16 whatever the content's 150 by 500.
TEST_F(ScrollingTest, PrefersNothingBeforeItsFirstLayoutAndSixteenSquareAfter) {
    const auto view = std::make_shared<ScrollingControl>("View", 0, 0, 200, 200);
    EXPECT_EQ(view->GetWidth(), 0);
    EXPECT_EQ(view->GetHeight(), 0);
    view->SetContent(Keeps(150, 500));
    EXPECT_EQ(view->GetWidth(), 16);
    EXPECT_EQ(view->GetHeight(), 16);
}

TEST_F(ScrollingTest, WithAContentItIsAtLeastFourLinesSquareWithoutOneItKeepsItsRectangle) {
    const auto empty = std::make_shared<ScrollingControl>("View", 5, 6, 200, 200);
    // The bounds are top, left, width, height. Without a content even the new position is ignored;
    // with one, the position (1, 2) is taken and just the size 10 by 10 is raised to the minimum.
    empty->SetBounds(1, 2, 10, 10);
    EXPECT_EQ(BoxOf(*empty), (Box{5, 6, 200, 200}));
    const auto view = ViewOf(10, 10);
    view->SetBounds(1, 2, 10, 10);
    EXPECT_EQ(BoxOf(*view), (Box{1, 2, 4 * LineHeight(), 4 * LineHeight()}));
}

TEST_F(ScrollingTest, FitWidthTakesTheContentsWidthInsteadOfScrollingAcross) {
    const auto view = ViewOf(500, 150);
    // ViewOf has already laid the view out with a horizontal bar, so the flag needs a new layout
    // to take effect. The height of 150 fits into 200, which leaves no reason for a vertical bar
    // either.
    view->fitWidth = true;
    view->Relayout();
    EXPECT_EQ(view->width, 500);
    EXPECT_EQ(view->scrollMode, ScrollingControl::ModeNoBars);
}

TEST_F(ScrollingTest, ANewContentReplacesTheOldAndAModeChangeScrollsBackToTheStart) {
    const auto view = ViewOf(150, 500);
    const auto old = content;
    view->SetContent(old);
    // The three children are the content and the two bars; a hidden bar stays in the list.
    EXPECT_EQ(view->CopyChildren().size(), 3u) << "the same content again changes nothing";
    view->verticalScrollbar->SetPosition(0.7f, false);

    const auto tall = Keeps(150, 900);
    view->SetContent(tall);
    EXPECT_EQ(guitest::Names(view->CopyChildren()),
              (std::vector<std::string>{"KeepsSize", "VerticalScrollbar", "HorizontalScrollbar"}));
    EXPECT_EQ(view->GetContent(), tall);
    EXPECT_FLOAT_EQ(view->verticalScrollbar->GetPosition(), 0.7f) << "the same arrangement keeps the position";

    std::vector<float> fired;
    view->verticalScrollbar->valueChanged.connect([&](std::shared_ptr<Slider>, float v) { fired.push_back(v); });
    // Growing to 500 wide turns the vertical mode into both bars, and this change resets the
    // position. The listener was connected after the earlier moves, so the single 0 it records
    // comes from the reset.
    view->SetContent(Keeps(500, 900));
    EXPECT_EQ(view->scrollMode, ScrollingControl::ModeBothBars);
    EXPECT_EQ(view->verticalScrollbar->GetPosition(), 0.0f);
    EXPECT_EQ(fired, std::vector<float>{0.0f});
}

TEST_F(ScrollingTest, AddItemAppendsToTheContentButNeverToTheNullSpacer) {
    const auto view = ViewOf(150, 500);
    const auto item = Keeps(10, 10);
    view->AddItem(item);
    EXPECT_EQ(content->CopyChildren(), Control::ChildList{item});
    // The view accepts NullSpacer as a content, yet AddItem must leave it without children,
    // because the object does not belong to this view.
    view->SetContent(NullSpacer);
    view->AddItem(item);
    EXPECT_TRUE(NullSpacer->CopyChildren().empty());
}

TEST_F(ScrollingTest, AClickOnABarReachesTheBarElsewhereTheContentAtTheScrolledPoint) {
    const auto view = std::make_shared<ScrollingControl>("View", 20, 10, 200, 200);
    const auto rows = Keeps(150, 500);
    std::vector<std::shared_ptr<guitest::RecordingControl>> row;
    for (int i = 0; i < 10; ++i) row.push_back(guitest::Make("Row" + std::to_string(i), 50 * i, 0, 150, 50, rows));
    view->SetContent(rows);
    root->AddChild(view);
    view->verticalScrollbar->SetPosition(1.0f, false);

    // The view's top is 20 and its left 10, so this is the point (5, 10) inside it. Scrolled by
    // 300, it shows content y 310, which falls in row 6, spanning 300 to 350.
    MouseEventArgs inView(10 + 5, 20 + 10, 0);
    EXPECT_EQ(view->GetControlAt(inView), row[6]) << "300 units down: the seventh row";
    Control::Chain chain;
    Control::GetAncestors(root, row[6], chain);
    const MouseEventArgs delivered = Control::ToDescendantEvent(inView, chain, row[6]);
    EXPECT_EQ(delivered.y, 310) << "the event reaches the row's parent shifted by the offset";
    EXPECT_TRUE(row[6]->HitTest(delivered));

    // The middle of the vertical bar, which is one line height wide and ends at the view's right
    // edge, 210.
    const int barX = 10 + 200 - LineHeight() / 2;
    MouseEventArgs onBar(barX, 20 + 100, 0);
    EXPECT_EQ(view->GetControlAt(onBar), view->verticalScrollbar);
    // Emptied so that the path to the bar holds none of the row's ancestors.
    chain.clear();
    Control::GetAncestors(root, view->verticalScrollbar, chain);
    EXPECT_EQ(Control::ToDescendantEvent(onBar, chain, view->verticalScrollbar).y, 100) << "no offset for a bar";

    view->Disable();
    EXPECT_EQ(view->GetControlAt(inView), view) << "a disabled view keeps its clicks";
    view->Enable();
    // The y of 30 is within the view, so it is the x beyond 210 that makes this a miss.
    MouseEventArgs outside(300, 30, 0);
    EXPECT_EQ(view->GetControlAt(outside), nullptr);
}
