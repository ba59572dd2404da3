// The spacers: fixed-size gaps that every pass moves but never resizes, and
// the six shared ones, there before the entry point for any global that
// builds a layout with them.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/support/LayoutStandIns.h"

using guitest::BoxOf;

namespace {

using ControlPtr = Control::ControlPtr;

// Built while this file's globals are made, before the entry point.
const std::shared_ptr<HorizontalLayout> EarlyRow = [] {
    auto row = std::make_shared<HorizontalLayout>();
    // The language does not fix the order in which globals of different source files are
    // initialised, so the spacers must not depend on it: one still empty here would be missing
    // from the row's width of 4 + 8 = 12.
    row->AddChild(DefaultSpacer);
    row->AddChild(DoubleSpacer);
    return row;
}();

struct SpacerCase {
    const char* name;
    // The address of the global pointer, followed when the test body runs, so that building the
    // cases neither reads a spacer nor adds an owner to it.
    const ControlPtr* spacer;
    int size;
};

void PrintTo(const SpacerCase& c, std::ostream* out) { *out << c.name; }

class SharedSpacer : public ::testing::TestWithParam<SpacerCase> {};

// Every kind of layout with the spacer somewhere in it, each stretching,
// squeezing or fixing it in its own way.
std::vector<std::shared_ptr<AutoLayout>> LayoutsHolding(const ControlPtr& spacer) {
    auto row = std::make_shared<HorizontalLayout>();
    row->AddChild(spacer);
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(spacer);
    auto dynamic = std::make_shared<DynamicLayout>();
    dynamic->AddChild(spacer);
    auto equalRow = std::make_shared<EqualHorizontalLayout>(4);
    equalRow->AddChild(spacer);
    auto equalColumn = std::make_shared<EqualVerticalLayout>();
    equalColumn->AddChild(spacer);
    // The quad, content and priority layouts get the same spacer in each of their slots, so one
    // pass places it several times. The list layouts are filled above because they take their
    // children through AddChild.
    return {row,
            column,
            dynamic,
            equalRow,
            equalColumn,
            std::make_shared<FixedWidthLayout>(spacer),
            std::make_shared<FixedHeightLayout>(spacer),
            std::make_shared<FixedSizeLayout>(spacer),
            std::make_shared<AlignLayout>(0x30, spacer),
            std::make_shared<StretchHorizontalLayout>(spacer),
            std::make_shared<StretchVerticalLayout>(spacer),
            std::make_shared<StretchFullLayout>(spacer),
            std::make_shared<QuadLayout>(spacer, spacer, spacer, spacer, 4),
            std::make_shared<ContentLayout>(spacer, spacer, spacer, spacer, 4),
            std::make_shared<RightPriorityLayout>(spacer, spacer, 4),
            std::make_shared<BottomPriorityLayout>(spacer, spacer, 4),
            std::make_shared<CenterPriorityLayout>(spacer, spacer, spacer)};
}

}  // namespace

TEST_P(SharedSpacer, HasItsNameAndSize) {
    const ControlPtr& spacer = *GetParam().spacer;
    // Stops the test before the lines below follow an empty pointer.
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(std::string(spacer->name), GetParam().name);
    EXPECT_EQ(spacer->GetWidth(), GetParam().size);
    EXPECT_EQ(spacer->GetHeight(), GetParam().size);
}

TEST_P(SharedSpacer, KeepsItsSizeAfterAnyPassAndIsOnlyMoved) {
    const ControlPtr& spacer = *GetParam().spacer;
    const int size = GetParam().size;
    // A cell with room to spare, an empty one and one of negative size. Each cell gets freshly
    // made layouts, but they all move the one global spacer.
    for (const Box& cell : {Box{3, 4, 1000, 700}, Box{5, 6, 0, 0}, Box{7, 8, -30, -20}}) {
        for (const auto& layout : LayoutsHolding(spacer)) {
            layout->SetBounds(cell.top, cell.left, cell.width, cell.height);
            EXPECT_EQ(spacer->width, size) << layout->name;
            EXPECT_EQ(spacer->height, size) << layout->name;
        }
    }
    // Asks for 50 more than the kept size, so that even the 0 of NullSpacer differs from the
    // request. Only top 11 and left 12 are taken, and the shared spacer stays there, so a later
    // test can't count on its earlier position.
    spacer->SetWidth(size + 50);
    spacer->SetHeight(size + 50);
    spacer->SetBounds(11, 12, size + 50, size + 50);
    EXPECT_EQ(BoxOf(*spacer), (Box{11, 12, size, size}));
}

INSTANTIATE_TEST_SUITE_P(Globals, SharedSpacer,
                         ::testing::Values(SpacerCase{"NullSpacer", &NullSpacer, 0},
                                           SpacerCase{"SingleSpacer", &SingleSpacer, 1},
                                           SpacerCase{"TinySpacer", &TinySpacer, 2},
                                           SpacerCase{"DefaultSpacer", &DefaultSpacer, 4},
                                           SpacerCase{"DoubleSpacer", &DoubleSpacer, 8},
                                           SpacerCase{"QuadSpacer", &QuadSpacer, 16}),
                         [](const ::testing::TestParamInfo<SpacerCase>& info) { return std::string(info.param.name); });

TEST(SharedSpacers, ExistBeforeTheEntryPointForGlobalsThatUseThem) {
    EXPECT_EQ(EarlyRow->CopyChildren(), (Control::ChildList{DefaultSpacer, DoubleSpacer}));
    EXPECT_EQ(EarlyRow->GetWidth(), 12);
}

TEST(SharedSpacers, GetDoubleSpacerSharesTheOneDoubleSpacer) {
    // The count is compared with its value before the call, not with a fixed number, because
    // EarlyRow owns the spacer too. Keeping the result in a local adds exactly one owner; a spacer
    // made anew would add none.
    const long owners = DoubleSpacer.use_count();
    const std::shared_ptr<Control> spacer = GetDoubleSpacer();
    EXPECT_EQ(spacer, DoubleSpacer);
    EXPECT_EQ(DoubleSpacer.use_count(), owners + 1);
}

TEST(SharedSpacers, GetTinySpacerSharesTheOneTinySpacer) {
    const long owners = TinySpacer.use_count();
    const std::shared_ptr<Control> spacer = GetTinySpacer();
    EXPECT_EQ(spacer, TinySpacer);
    EXPECT_EQ(spacer->name, "TinySpacer");
    EXPECT_EQ(TinySpacer.use_count(), owners + 1);
}

TEST(SharedSpacers, OneSpacerInTwoRowsServesBoth) {
    auto a = guitest::Keeps(30, 10);
    auto b = guitest::Keeps(40, 10);
    auto first = std::make_shared<HorizontalLayout>();
    first->AddChild(a);
    first->AddChild(QuadSpacer);
    auto second = std::make_shared<HorizontalLayout>();
    second->AddChild(QuadSpacer);
    second->AddChild(b);
    // The first pass puts the spacer at top 0, left 30, after a; the second moves it to top 30,
    // left 0, and places b after its 16. The rows share the spacer's one position, but neither
    // depends on where the other left it.
    first->SetBounds(0, 0, 200, 20);
    second->SetBounds(30, 0, 200, 20);
    EXPECT_EQ(first->width, 46);
    EXPECT_EQ(BoxOf(*b), (Box{30, 16, 40, 10}));
    EXPECT_EQ(BoxOf(*QuadSpacer), (Box{30, 0, 16, 16})) << "where the last pass put it";
}

TEST(Spacer, OtherSizesAreKeptToo) {
    auto corner = std::make_shared<Spacer<20, 20>>("Corner");
    // Unequal sides show which template argument is which: width first, then height. The stretch
    // layout takes over the kept 32 x 16 instead of the 300 x 200 it is offered.
    auto wide = std::make_shared<Spacer<32, 16>>("Wide");
    auto stretched = std::make_shared<StretchFullLayout>(wide);
    stretched->SetBounds(1, 2, 300, 200);
    EXPECT_EQ(BoxOf(*wide), (Box{1, 2, 32, 16}));
    EXPECT_EQ(BoxOf(*stretched), (Box{1, 2, 32, 16}));
    EXPECT_EQ(corner->GetWidth(), 20);
    EXPECT_EQ(corner->GetHeight(), 20);
}
