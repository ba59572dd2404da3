// Each layout's placement rule and preferred size, one table per rule. Every
// rule is seen with children that keep their size (as labels and buttons do)
// and with children that take the rectangle they are offered; a table row
// lists what each child was offered, where it ended, the layout's own
// rectangle after the pass and the preferred size it then reports.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/support/LayoutStandIns.h"

using guitest::BoxOf;
using guitest::Kind;
using guitest::StandIn;

namespace {

using Children = std::vector<Control::ControlPtr>;
using Maker = std::function<std::shared_ptr<AutoLayout>(const Children&)>;

// Describes a child to build, so that the static tables hold plain values and each test creates
// its own controls. With present false a null pointer is passed in the child's place.
struct ChildSpec {
    Kind kind;
    int width;
    int height;
    bool present = true;
};

// K makes a child that keeps its size when placed, T one that takes the rectangle it is offered.
// The numbers are the size it has before the pass.
ChildSpec K(int width, int height) { return {Kind::KeepsSize, width, height}; }
ChildSpec T(int width, int height) { return {Kind::TakesSize, width, height}; }
// An empty child pointer in a cell.
const ChildSpec None{Kind::KeepsSize, 0, 0, false};

// One row of a table. Boxes run top, left, width, height. The maker is stored, not a finished
// layout, because the children do not exist until the test body builds them.
struct PassCase {
    std::string name;
    Maker make;
    std::vector<ChildSpec> children;
    Box offered;
    // For the present children, in order.
    std::vector<Box> offeredToChildren;
    // Where each child ended. For a child that keeps its size this has the position of the offered
    // box and the child's own extent; for one that takes its size it equals the offered box,
    // except that a negative extent ends as 0.
    std::vector<Box> placed;
    Box layout;
    // Read after the pass, so it follows the sizes the children took then: a 30 x 10 filling child
    // that was given 100 x 50 makes its layout prefer 100 x 50.
    int preferredWidth;
    int preferredHeight;
};

// A layout filled by appending the children.
template <typename Layout, typename... Args>
Maker Filled(Args... args) {
    // The arguments are captured by copy, since the maker runs long after the call that built the
    // table row has returned.
    return [=](const Children& children) {
        auto layout = std::make_shared<Layout>(args...);
        for (const auto& child : children) layout->AddChild(child);
        return layout;
    };
}

template <typename Layout>
Maker Wrapping() {
    // The checked at() throws when a row lists no child, instead of reading past the end. The
    // makers below rely on it too.
    return [](const Children& children) { return std::make_shared<Layout>(children.at(0)); };
}

// The alignment is a set of flags. As the table shows, 2 is bottom, 8 is right, 0x10 centres
// across and 0x20 centres down; 1 and 4 together give top left.
Maker Aligned(int alignment) {
    return [=](const Children& children) { return std::make_shared<AlignLayout>(alignment, children.at(0)); };
}

Maker Dynamic(int gap) {
    return [=](const Children& children) {
        auto layout = Filled<DynamicLayout>()(children);
        // The gap is a public member here and not a constructor argument, so it is set on the
        // filled layout, before the test runs its pass. Filled hands back the base type, hence the
        // cast.
        std::static_pointer_cast<DynamicLayout>(layout)->gap = gap;
        return layout;
    };
}

template <typename Layout>
Maker FourCells(int gap) {
    // The cells go row by row: upper left, upper right, lower left, lower right. For ContentLayout
    // these are the content, the right bar, the bottom bar and the corner. A null child leaves its
    // cell empty.
    return [=](const Children& c) { return std::make_shared<Layout>(c.at(0), c.at(1), c.at(2), c.at(3), gap); };
}

template <typename Layout>
Maker TwoCells(int gap) {
    // The second child is the one with priority, the right or the lower one.
    return [=](const Children& c) { return std::make_shared<Layout>(c.at(0), c.at(1), gap); };
}

Maker CenterPriority() {
    // Left, centre, right. No gap is passed, so the layout's default of 4 applies.
    return [](const Children& c) { return std::make_shared<CenterPriorityLayout>(c.at(0), c.at(1), c.at(2)); };
}

void PrintTo(const PassCase& c, std::ostream* out) { *out << c.name; }

class LayoutPass : public ::testing::TestWithParam<PassCase> {};

// GoogleTest accepts only letters, digits and underscores in such a name and needs it to be unique
// within a suite, so a new row must be named accordingly.
std::string CaseName(const ::testing::TestParamInfo<PassCase>& info) { return info.param.name; }

}  // namespace

// The one body behind all the tables: it builds the children, lets the row's maker build the
// layout, runs a single pass and compares the result with the row.
TEST_P(LayoutPass, PlacesTheChildrenAndTakesTheResultingSize) {
    const PassCase& c = GetParam();
    Children children;
    std::vector<std::shared_ptr<StandIn>> present;
    for (const ChildSpec& spec : c.children) {
        if (!spec.present) {
            // The null stays in the children list so that the later cells keep their places, but
            // it is left out of present, to which the row's expected boxes refer by index.
            children.push_back(nullptr);
            continue;
        }
        present.push_back(std::make_shared<StandIn>(spec.kind, spec.width, spec.height));
        children.push_back(present.back());
    }
    const std::shared_ptr<AutoLayout> layout = c.make(children);
    EXPECT_EQ(layout->CopyChildren().size(), present.size()) << "empty children are left out of the list";

    layout->SetBounds(c.offered.top, c.offered.left, c.offered.width, c.offered.height);

    // Both lists are indexed by child in the loop below, so a row with a missing box stops here
    // instead of reading past the end.
    ASSERT_EQ(present.size(), c.offeredToChildren.size());
    ASSERT_EQ(present.size(), c.placed.size());
    for (std::size_t i = 0; i < present.size(); ++i) {
        // The offered box is an optional that stays empty until the child is placed, so it must be
        // tested before it is read.
        ASSERT_TRUE(present[i]->offered.has_value()) << "child " << i << " was never placed";
        // What the layout asked for and what the child made of it are checked apart: a wrong offer
        // would go unnoticed with children that keep their size if only the final box were
        // compared.
        EXPECT_EQ(*present[i]->offered, c.offeredToChildren[i]) << "offered to child " << i;
        EXPECT_EQ(BoxOf(*present[i]), c.placed[i]) << "child " << i << " after the pass";
    }
    EXPECT_EQ(BoxOf(*layout), c.layout) << "the layout's own rectangle";
    EXPECT_EQ(layout->GetWidth(), c.preferredWidth) << "preferred width";
    EXPECT_EQ(layout->GetHeight(), c.preferredHeight) << "preferred height";
}

// Each child is offered what its predecessors left of the width.
const PassCase kHorizontal[] = {
    {"ButtonsKeepTheirWidths", Filled<HorizontalLayout>(), {K(40, 10), K(50, 20), K(60, 15)}, {10, 20, 300, 30},
     {{10, 20, 300, 30}, {10, 60, 260, 30}, {10, 110, 210, 30}},
     {{10, 20, 40, 10}, {10, 60, 50, 20}, {10, 110, 60, 15}}, {10, 20, 150, 20}, 150, 20},
    {"FirstFillingChildLeavesNothing", Filled<HorizontalLayout>(), {T(40, 10), T(50, 20), T(60, 15)},
     {10, 20, 300, 30}, {{10, 20, 300, 30}, {10, 320, 0, 30}, {10, 320, 0, 30}},
     {{10, 20, 300, 30}, {10, 320, 0, 30}, {10, 320, 0, 30}}, {10, 20, 300, 30}, 300, 30},
    {"FillingChildBetweenButtons", Filled<HorizontalLayout>(), {K(40, 10), T(50, 20), K(60, 15)},
     {10, 20, 300, 30}, {{10, 20, 300, 30}, {10, 60, 260, 30}, {10, 320, 0, 30}},
     {{10, 20, 40, 10}, {10, 60, 260, 30}, {10, 320, 60, 15}}, {10, 20, 360, 30}, 360, 30},
    {"Empty", Filled<HorizontalLayout>(), {}, {10, 20, 300, 30}, {}, {}, {10, 20, 0, 0}, 0, 0},
};
// With widths 40, 50 and 60 from left 20, the children start at 20, 60 and 110 and are offered
// 300, 260 and 210. The layout takes the sum of the widths, 150, and the largest height, 20. It
// may outgrow its offer: with a filling child in the middle nothing is left for the last button,
// which still keeps its 60, so the width becomes 40 + 260 + 60 = 360.
INSTANTIATE_TEST_SUITE_P(HorizontalLayout, LayoutPass, ::testing::ValuesIn(kHorizontal), CaseName);

// The same rule turned downwards. Heights 20, 30 and 25 from top 5 give the tops 5, 25 and 55 with
// 200, 180 and 150 left to offer; the layout ends as wide as the widest row, 70, and 75 high. A
// filling first row takes the 200, and the others are offered height 0 at 205.
const PassCase kVertical[] = {
    {"RowsKeepTheirHeights", Filled<VerticalLayout>(), {K(30, 20), K(70, 30), K(50, 25)}, {5, 7, 100, 200},
     {{5, 7, 100, 200}, {25, 7, 100, 180}, {55, 7, 100, 150}},
     {{5, 7, 30, 20}, {25, 7, 70, 30}, {55, 7, 50, 25}}, {5, 7, 70, 75}, 70, 75},
    {"FirstFillingRowLeavesNothing", Filled<VerticalLayout>(), {T(30, 20), T(70, 30), T(50, 25)}, {5, 7, 100, 200},
     {{5, 7, 100, 200}, {205, 7, 100, 0}, {205, 7, 100, 0}},
     {{5, 7, 100, 200}, {205, 7, 100, 0}, {205, 7, 100, 0}}, {5, 7, 100, 200}, 100, 200},
};
INSTANTIATE_TEST_SUITE_P(VerticalLayout, LayoutPass, ::testing::ValuesIn(kVertical), CaseName);

// Rows start at (0, 0) whatever the layout's own position; the wrap test
// reads each child's width from before the pass.
const PassCase kDynamic[] = {
    {"ThirdButtonWraps", Dynamic(0), {K(40, 10), K(40, 10), K(40, 10)}, {3, 4, 100, 50},
     {{0, 0, 100, 50}, {0, 40, 100, 50}, {10, 0, 100, 50}}, {{0, 0, 40, 10}, {0, 40, 40, 10}, {10, 0, 40, 10}},
     {3, 4, 80, 50}, 80, 20},
    {"GapBeforeEachTestAndAfterEachChild", Dynamic(5), {K(40, 10), K(40, 10), K(40, 10)}, {3, 4, 100, 50},
     {{0, 0, 100, 50}, {0, 45, 100, 50}, {15, 0, 100, 50}}, {{0, 0, 40, 10}, {0, 45, 40, 10}, {15, 0, 40, 10}},
     {3, 4, 90, 50}, 85, 25},
    {"TooWideFirstChildStartsOneGapDown", Dynamic(5), {K(120, 10)}, {3, 4, 100, 50}, {{5, 0, 100, 50}},
     {{5, 0, 120, 10}}, {3, 4, 125, 50}, 120, 15},
    {"FillingChildrenEachTakeARow", Dynamic(0), {T(40, 10), T(40, 10), T(40, 10)}, {3, 4, 100, 50},
     {{0, 0, 100, 50}, {50, 0, 100, 50}, {100, 0, 100, 50}},
     {{0, 0, 100, 50}, {50, 0, 100, 50}, {100, 0, 100, 50}}, {3, 4, 100, 50}, 100, 150},
};
// With gap 5, the second child starts at 40 + 5 = 45 and ends at 85. The third would start at 90
// and end at 130, past 100, so it moves to top 10 + 5 = 15. The layout's own width counts the gap
// after the last child, 90, while the preferred width does not, 85. A filling child is tested with
// its old width: 100 + 40 is too wide, so each takes a new row. The layout keeps the offered
// height 50 even where it prefers 150.
INSTANTIATE_TEST_SUITE_P(DynamicLayout, LayoutPass, ::testing::ValuesIn(kDynamic), CaseName);

// A 30 x 10 child in a 100 x 50 cell. The whole cell is offered, so only a
// child that keeps its size ends aligned.
const PassCase kAlign[] = {
    {"CentredBothWays", Aligned(0x10 | 0x20), {K(30, 10)}, {0, 0, 100, 50}, {{20, 35, 100, 50}},
     {{20, 35, 30, 10}}, {0, 0, 100, 50}, 30, 10},
    {"NoFlagsTakesTheChildsSize", Aligned(0), {K(30, 10)}, {0, 0, 100, 50}, {{0, 0, 100, 50}}, {{0, 0, 30, 10}},
     {0, 0, 30, 10}, 30, 10},
    {"BottomRight", Aligned(2 | 8), {K(30, 10)}, {0, 0, 100, 50}, {{40, 70, 100, 50}}, {{40, 70, 30, 10}},
     {0, 0, 100, 50}, 30, 10},
    {"BottomWinsOverCentreAndWidthFollowsTheChild", Aligned(0x20 | 2), {K(30, 10)}, {0, 0, 100, 50},
     {{40, 0, 100, 50}}, {{40, 0, 30, 10}}, {0, 0, 30, 50}, 30, 10},
    {"RightWinsOverCentreAndHeightFollowsTheChild", Aligned(0x10 | 8), {K(30, 10)}, {0, 0, 100, 50},
     {{0, 70, 100, 50}}, {{0, 70, 30, 10}}, {0, 0, 100, 10}, 30, 10},
    {"TopLeftKeepsTheCellAt", Aligned(1 | 4), {K(30, 10)}, {10, 20, 100, 50}, {{10, 20, 100, 50}},
     {{10, 20, 30, 10}}, {10, 20, 100, 50}, 30, 10},
    {"FillingChildIsOfferedTheShiftedCell", Aligned(0x10 | 0x20), {T(30, 10)}, {0, 0, 100, 50},
     {{20, 35, 100, 50}}, {{20, 35, 100, 50}}, {0, 0, 100, 50}, 100, 50},
    {"FillingChildWithoutFlags", Aligned(0), {T(30, 10)}, {0, 0, 100, 50}, {{0, 0, 100, 50}},
     {{0, 0, 100, 50}}, {0, 0, 100, 50}, 100, 50},
};
// Centring gives top (50 - 10) / 2 = 20 and left (100 - 30) / 2 = 35; bottom right gives 40 and
// 70. Only the position moves, and the offered extent stays 100 x 50. The layout's own size is
// decided per direction: where an alignment flag is set it keeps the cell's extent, and where none
// is set it follows the child. With 0x20 | 2 it is therefore 30 wide and 50 high.
INSTANTIATE_TEST_SUITE_P(AlignLayout, LayoutPass, ::testing::ValuesIn(kAlign), CaseName);

// A 30 x 10 child in a 120 x 40 cell at (5, 6): the stretched direction is
// forced on the child before it is placed.
const PassCase kStretch[] = {
    {"HorizontalWidensAButton", Wrapping<StretchHorizontalLayout>(), {K(30, 10)}, {5, 6, 120, 40},
     {{5, 6, 120, 40}}, {{5, 6, 120, 10}}, {5, 6, 120, 10}, 16, 10},
    {"HorizontalFillingChild", Wrapping<StretchHorizontalLayout>(), {T(30, 10)}, {5, 6, 120, 40},
     {{5, 6, 120, 40}}, {{5, 6, 120, 40}}, {5, 6, 120, 40}, 16, 40},
    {"VerticalHeightensAButton", Wrapping<StretchVerticalLayout>(), {K(30, 10)}, {5, 6, 120, 40},
     {{5, 6, 120, 40}}, {{5, 6, 30, 40}}, {5, 6, 30, 40}, 30, 16},
    {"VerticalFillingChild", Wrapping<StretchVerticalLayout>(), {T(30, 10)}, {5, 6, 120, 40}, {{5, 6, 120, 40}},
     {{5, 6, 120, 40}}, {5, 6, 120, 40}, 120, 16},
    {"FullFillsAButton", Wrapping<StretchFullLayout>(), {K(30, 10)}, {5, 6, 120, 40}, {{5, 6, 120, 40}},
     {{5, 6, 120, 40}}, {5, 6, 120, 40}, 16, 16},
    {"FullFillingChild", Wrapping<StretchFullLayout>(), {T(30, 10)}, {5, 6, 120, 40}, {{5, 6, 120, 40}},
     {{5, 6, 120, 40}}, {5, 6, 120, 40}, 16, 16},
};
// A button ends 120 wide though it keeps its size when placed, because the width was set on it
// beforehand; its height stays 10. In a stretched direction the layout prefers 16, whatever extent
// the child ended with, and in the other one it prefers the child's extent after the pass. That is
// 10 for the button and 40 for the filling child in the horizontal case.
INSTANTIATE_TEST_SUITE_P(StretchLayouts, LayoutPass, ::testing::ValuesIn(kStretch), CaseName);

// The child's preferred size in the fixed direction, the offered one in the
// other.
const PassCase kFixed[] = {
    {"WidthWithAButton", Wrapping<FixedWidthLayout>(), {K(30, 10)}, {5, 6, 120, 40}, {{5, 6, 30, 40}},
     {{5, 6, 30, 10}}, {5, 6, 30, 10}, 30, 10},
    {"WidthWithAFillingChild", Wrapping<FixedWidthLayout>(), {T(30, 10)}, {5, 6, 120, 40}, {{5, 6, 30, 40}},
     {{5, 6, 30, 40}}, {5, 6, 30, 40}, 30, 40},
    {"HeightWithAButton", Wrapping<FixedHeightLayout>(), {K(30, 10)}, {5, 6, 120, 40}, {{5, 6, 120, 10}},
     {{5, 6, 30, 10}}, {5, 6, 30, 10}, 30, 10},
    {"HeightWithAFillingChild", Wrapping<FixedHeightLayout>(), {T(30, 10)}, {5, 6, 120, 40}, {{5, 6, 120, 10}},
     {{5, 6, 120, 10}}, {5, 6, 120, 10}, 120, 10},
    {"SizeWithAButton", Wrapping<FixedSizeLayout>(), {K(30, 10)}, {5, 6, 120, 40}, {{5, 6, 30, 10}},
     {{5, 6, 30, 10}}, {5, 6, 30, 10}, 30, 10},
    {"SizeWithAFillingChild", Wrapping<FixedSizeLayout>(), {T(30, 10)}, {5, 6, 120, 40}, {{5, 6, 30, 10}},
     {{5, 6, 30, 10}}, {5, 6, 30, 10}, 30, 10},
};
// FixedWidth offers the child's 30 by the cell's 40, FixedHeight the cell's 120 by the child's 10,
// and FixedSize 30 x 10. The layout then takes the size the child ended with, so a button gives 30
// x 10 in all three, and the filling child shows the differences. Unlike the stretching wrappers,
// these report the child's extent as the preferred size in both directions.
INSTANTIATE_TEST_SUITE_P(FixedLayouts, LayoutPass, ::testing::ValuesIn(kFixed), CaseName);

// Gap 4 in 104 x 64 at (10, 20): cells of 50 x 30.
const PassCase kQuad[] = {
    {"ButtonsInEqualCells", FourCells<QuadLayout>(4), {K(10, 5), K(20, 6), K(30, 7), K(40, 8)}, {10, 20, 104, 64},
     {{10, 20, 50, 30}, {10, 74, 50, 30}, {44, 20, 50, 30}, {44, 74, 50, 30}},
     {{10, 20, 10, 5}, {10, 74, 20, 6}, {44, 20, 30, 7}, {44, 74, 40, 8}}, {10, 20, 104, 64}, 74, 18},
    {"FillingChildrenInEqualCells", FourCells<QuadLayout>(4), {T(10, 5), T(20, 6), T(30, 7), T(40, 8)},
     {10, 20, 104, 64}, {{10, 20, 50, 30}, {10, 74, 50, 30}, {44, 20, 50, 30}, {44, 74, 50, 30}},
     {{10, 20, 50, 30}, {10, 74, 50, 30}, {44, 20, 50, 30}, {44, 74, 50, 30}}, {10, 20, 104, 64}, 104, 64},
    {"EmptyCellsAreSkippedAndCountZero", FourCells<QuadLayout>(4), {K(10, 5), None, None, K(40, 8)},
     {10, 20, 104, 64}, {{10, 20, 50, 30}, {44, 74, 50, 30}}, {{10, 20, 10, 5}, {44, 74, 40, 8}},
     {10, 20, 104, 64}, 44, 12},
    {"GapWiderThanTheCellGivesNegativeCells", FourCells<QuadLayout>(10), {T(10, 5), T(20, 6), T(30, 7), T(40, 8)},
     {0, 0, 6, 6}, {{0, 0, -2, -2}, {0, 8, -2, -2}, {8, 0, -2, -2}, {8, 8, -2, -2}},
     {{0, 0, 0, 0}, {0, 8, 0, 0}, {8, 0, 0, 0}, {8, 8, 0, 0}}, {0, 0, 6, 6}, 10, 10},
};
// The second column starts at 20 + 50 + 4 = 74 and the second row at 10 + 30 + 4 = 44. The
// preferred width is that of the wider row, 30 + 4 + 40 = 74, and the height that of the taller
// column, 6 + 4 + 8 = 18. It is not the sum of the widest cells: with two cells empty the lower
// row gives 0 + 4 + 40 = 44, where the columns' maxima would give 54. A gap of 10 in 6 makes cells
// of (6 - 10) / 2 = -2.
INSTANTIATE_TEST_SUITE_P(QuadLayout, LayoutPass, ::testing::ValuesIn(kQuad), CaseName);

// Content, right bar, bottom bar and corner with gap 2 in 200 x 100: the bars
// keep 12 (the right bar's width) and 10 (the corner's height).
const PassCase kContent[] = {
    {"FillingContentAndBars", FourCells<ContentLayout>(2), {T(50, 50), T(12, 30), T(40, 8), T(10, 10)},
     {0, 0, 200, 100}, {{0, 0, 186, 88}, {0, 188, 12, 88}, {90, 0, 186, 10}, {90, 188, 12, 10}},
     {{0, 0, 186, 88}, {0, 188, 12, 88}, {90, 0, 186, 10}, {90, 188, 12, 10}}, {0, 0, 200, 100}, 200, 100},
    {"ButtonsKeepTheirSizesInTheCells", FourCells<ContentLayout>(2), {K(50, 50), K(12, 30), K(40, 8), K(10, 10)},
     {0, 0, 200, 100}, {{0, 0, 186, 88}, {0, 188, 12, 88}, {90, 0, 186, 10}, {90, 188, 12, 10}},
     {{0, 0, 50, 50}, {0, 188, 12, 30}, {90, 0, 40, 8}, {90, 188, 10, 10}}, {0, 0, 200, 100}, 64, 60},
    {"NoCornerLeavesTheBarsTheirOwnBreadth", FourCells<ContentLayout>(2), {T(50, 50), T(12, 30), T(40, 8), None},
     {0, 0, 200, 100}, {{0, 0, 186, 90}, {0, 188, 12, 90}, {92, 0, 186, 8}},
     {{0, 0, 186, 90}, {0, 188, 12, 90}, {92, 0, 186, 8}}, {0, 0, 200, 100}, 200, 100},
};
// The content gets 200 - 2 - 12 = 186 by 100 - 2 - 10 = 88. A bar is as broad as the larger of
// itself and the corner, so the bottom bar, 8 high, is offered 10. Without the corner it falls
// back to 8, and the content grows to 90. The preferred size takes the wider row, 50 + 2 + 12 =
// 64, and the taller column, 50 + 2 + 8 = 60.
INSTANTIATE_TEST_SUITE_P(ContentLayout, LayoutPass, ::testing::ValuesIn(kContent), CaseName);

// Left 50 x 10 and right 40 x 20 with gap 4: the right child keeps 40.
const PassCase kRightPriority[] = {
    {"Buttons", TwoCells<RightPriorityLayout>(4), {K(50, 10), K(40, 20)}, {10, 20, 200, 30},
     {{10, 20, 156, 30}, {10, 180, 40, 30}}, {{10, 20, 50, 10}, {10, 180, 40, 20}}, {10, 20, 94, 20}, 94, 20},
    {"FillingChildren", TwoCells<RightPriorityLayout>(4), {T(50, 10), T(40, 20)}, {10, 20, 200, 30},
     {{10, 20, 156, 30}, {10, 180, 40, 30}}, {{10, 20, 156, 30}, {10, 180, 40, 30}}, {10, 20, 200, 30}, 200, 30},
    {"NegativeRemainderIsPassedOn", TwoCells<RightPriorityLayout>(4), {T(50, 10), T(40, 20)}, {10, 20, 30, 30},
     {{10, 20, -14, 30}, {10, 10, 40, 30}}, {{10, 20, 0, 30}, {10, 10, 40, 30}}, {10, 20, 44, 30}, 44, 30},
};
// The left child is offered 200 - 4 - 40 = 156, and the right one starts at 20 + 156 + 4 = 180. In
// a width of 30 the remainder is -14; it is not clamped, so the right child starts at 20 - 14 + 4
// = 10, left of the layout itself. The left child ends with width 0, and the layout takes 0 + 4 +
// 40 = 44.
INSTANTIATE_TEST_SUITE_P(RightPriorityLayout, LayoutPass, ::testing::ValuesIn(kRightPriority), CaseName);

// Upper 30 x 10 and lower 40 x 20 with gap 4: the lower child keeps 20.
const PassCase kBottomPriority[] = {
    {"Buttons", TwoCells<BottomPriorityLayout>(4), {K(30, 10), K(40, 20)}, {10, 20, 60, 100},
     {{10, 20, 60, 76}, {90, 20, 60, 20}}, {{10, 20, 30, 10}, {90, 20, 40, 20}}, {10, 20, 40, 34}, 40, 34},
    {"FillingChildren", TwoCells<BottomPriorityLayout>(4), {T(30, 10), T(40, 20)}, {10, 20, 60, 100},
     {{10, 20, 60, 76}, {90, 20, 60, 20}}, {{10, 20, 60, 76}, {90, 20, 60, 20}}, {10, 20, 60, 100}, 60, 100},
    {"NegativeRemainderIsPassedOn", TwoCells<BottomPriorityLayout>(4), {T(30, 10), T(40, 20)}, {10, 20, 60, 10},
     {{10, 20, 60, -14}, {0, 20, 60, 20}}, {{10, 20, 60, 0}, {0, 20, 60, 20}}, {10, 20, 60, 24}, 60, 24},
};
// The upper child is offered 100 - 4 - 20 = 76, and the lower one starts at 10 + 76 + 4 = 90. In a
// height of 10 the remainder is -14, which puts the lower child at top 0, above the layout's own
// 10, and the layout takes 0 + 4 + 20 = 24.
INSTANTIATE_TEST_SUITE_P(BottomPriorityLayout, LayoutPass, ::testing::ValuesIn(kBottomPriority), CaseName);

// Left 50 x 10, centre 40 x 20, right 60 x 15 with the default gap 4.
const PassCase kCenterPriority[] = {
    {"Buttons", CenterPriority(), {K(50, 10), K(40, 20), K(60, 15)}, {0, 0, 200, 30},
     {{0, 0, 76, 30}, {0, 80, 40, 30}, {0, 124, 76, 30}}, {{0, 0, 50, 10}, {0, 80, 40, 20}, {0, 124, 60, 15}},
     {0, 0, 158, 20}, 158, 20},
    {"FillingChildren", CenterPriority(), {T(50, 10), T(40, 20), T(60, 15)}, {0, 0, 200, 30},
     {{0, 0, 76, 30}, {0, 80, 40, 30}, {0, 124, 76, 30}}, {{0, 0, 76, 30}, {0, 80, 40, 30}, {0, 124, 76, 30}},
     {0, 0, 200, 30}, 200, 30},
    {"NegativeSidesTruncateTowardsZero", CenterPriority(), {T(50, 10), T(40, 20), T(60, 15)}, {0, 0, 21, 30},
     {{0, 0, -13, 30}, {0, -9, 40, 30}, {0, 35, -13, 30}}, {{0, 0, 0, 30}, {0, -9, 40, 30}, {0, 35, 0, 30}},
     {0, 0, 48, 30}, 48, 30},
};
// Each side is offered (200 - 40 - 2 * 4) / 2 = 76, so the centre starts at 80 and the right child
// at 80 + 40 + 4 = 124. In a width of 21 the division is -27 / 2, which gives -13; rounding down
// would give -14 and shift the centre from -9 to -10.
INSTANTIATE_TEST_SUITE_P(CenterPriorityLayout, LayoutPass, ::testing::ValuesIn(kCenterPriority), CaseName);

// Gap 5 in a width of 100: three cells of 30; each cell follows the width
// its predecessor took.
const PassCase kEqualHorizontal[] = {
    {"Buttons", Filled<EqualHorizontalLayout>(5), {K(10, 5), K(20, 6), K(30, 7)}, {0, 0, 100, 20},
     {{0, 0, 30, 20}, {0, 15, 30, 20}, {0, 40, 30, 20}}, {{0, 0, 10, 5}, {0, 15, 20, 6}, {0, 40, 30, 7}},
     {0, 0, 70, 7}, 70, 7},
    {"FillingChildren", Filled<EqualHorizontalLayout>(5), {T(10, 5), T(20, 6), T(30, 7)}, {0, 0, 100, 20},
     {{0, 0, 30, 20}, {0, 35, 30, 20}, {0, 70, 30, 20}}, {{0, 0, 30, 20}, {0, 35, 30, 20}, {0, 70, 30, 20}},
     {0, 0, 100, 20}, 100, 20},
    {"EmptyTakesTheCellAndPrefersMinusTheGap", Filled<EqualHorizontalLayout>(5), {}, {0, 0, 100, 20}, {}, {},
     {0, 0, 100, 20}, -5, 0},
    {"GapsWiderThanTheCellGiveNegativeCells", Filled<EqualHorizontalLayout>(5), {T(10, 5), T(20, 6), T(30, 7)},
     {0, 0, 4, 20}, {{0, 0, -2, 20}, {0, 5, -2, 20}, {0, 10, -2, 20}}, {{0, 0, 0, 20}, {0, 5, 0, 20}, {0, 10, 0, 20}},
     {0, 0, 10, 20}, 10, 20},
};
// A cell is (100 - 2 * 5) / 3 = 30 wide. Buttons narrower than their cells close up: they start at
// 0, 10 + 5 = 15 and 15 + 20 + 5 = 40, and the row takes 70. The gaps number one less than the
// children, so an empty layout prefers -5, while its rectangle stays as offered. In a width of 4
// the cells are (4 - 10) / 3 = -2, and the children, 0 wide, stand one gap apart.
INSTANTIATE_TEST_SUITE_P(EqualHorizontalLayout, LayoutPass, ::testing::ValuesIn(kEqualHorizontal), CaseName);

// The default gap 4 in a height of 100: three cells of 30.
const PassCase kEqualVertical[] = {
    {"Rows", Filled<EqualVerticalLayout>(), {K(10, 5), K(20, 6), K(30, 7)}, {0, 0, 50, 100},
     {{0, 0, 50, 30}, {9, 0, 50, 30}, {19, 0, 50, 30}}, {{0, 0, 10, 5}, {9, 0, 20, 6}, {19, 0, 30, 7}},
     {0, 0, 30, 26}, 30, 26},
    {"FillingRows", Filled<EqualVerticalLayout>(), {T(10, 5), T(20, 6), T(30, 7)}, {0, 0, 50, 100},
     {{0, 0, 50, 30}, {34, 0, 50, 30}, {68, 0, 50, 30}}, {{0, 0, 50, 30}, {34, 0, 50, 30}, {68, 0, 50, 30}},
     {0, 0, 50, 98}, 50, 98},
};
// The cell is (100 - 2 * 4) / 3, cut from 30.67 to 30. Filling rows therefore end at 68 + 30 = 98,
// and the layout takes that and not the 100 it was offered. Buttons again follow the height their
// predecessor took: 5 + 4 = 9, then 9 + 6 + 4 = 19, for a total of 26.
INSTANTIATE_TEST_SUITE_P(EqualVerticalLayout, LayoutPass, ::testing::ValuesIn(kEqualVertical), CaseName);
