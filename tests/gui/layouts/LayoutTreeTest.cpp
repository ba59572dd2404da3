// Layouts in the control tree: adding one to a parent adds its children,
// the flags it passes on, the child it stands for, the sizes it refuses,
// and the locks a pass takes.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <thread>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gui/controls/TreeState.h"
#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/support/LayoutStandIns.h"
#include "gui/support/RecordingControl.h"

using guitest::BoxOf;
using guitest::Keeps;
using guitest::StandIn;
using guitest::Takes;

namespace {

using ControlPtr = Control::ControlPtr;

// A row holding a button, a nested column of a button and a filling child,
// and an aligned button: controls two layouts deep.
struct NestedLayouts {
    // The order of these calls matters: a row places its children left to right and a column top
    // to bottom, so the boxes and the flattened order a, b, c, d expected below follow from it.
    NestedLayouts() {
        column->AddChild(b);
        column->AddChild(c);
        row->AddChild(a);
        row->AddChild(column);
        row->AddChild(aligned);
    }

    // Members are initialised in the order they are declared, so d must stay above aligned, which
    // is handed d as its child. The constructor body runs after all of them.
    std::shared_ptr<StandIn> a = Keeps(10, 10);
    std::shared_ptr<StandIn> b = Keeps(20, 10);
    std::shared_ptr<StandIn> c = Takes(30, 10);
    std::shared_ptr<StandIn> d = Keeps(40, 10);
    std::shared_ptr<VerticalLayout> column = std::make_shared<VerticalLayout>();
    std::shared_ptr<AlignLayout> aligned = std::make_shared<AlignLayout>(AlignLayout::CenterHorizontal, d);
    std::shared_ptr<HorizontalLayout> row = std::make_shared<HorizontalLayout>();

    std::vector<std::shared_ptr<StandIn>> Controls() const { return {a, b, c, d}; }
    std::vector<std::shared_ptr<AutoLayout>> Layouts() const { return {row, column, aligned}; }
};

using LayoutInTree = guitest::WithDocument<>;

}  // namespace

TEST_F(LayoutInTree, AddingALayoutAddsItsControlsThroughNestedLayoutsAndNeverALayout) {
    NestedLayouts tree;
    auto form = guitest::Make("Form", 0, 0, 400, 300, doc);
    tree.row->AddToParent(form);

    const Control::ChildList formChildren = form->CopyChildren();
    EXPECT_EQ(formChildren, (Control::ChildList{tree.a, tree.b, tree.c, tree.d}));
    EXPECT_EQ(tree.row->CopyChildren(), (Control::ChildList{tree.a, tree.column, tree.aligned}))
        << "the layout keeps its own list to place them";
    EXPECT_EQ(std::string(doc->GetPathTo(tree.c)), "Doc.Form.TakesSize") << "the control hangs from the form";
}

TEST_F(LayoutInTree, APassThroughTheParentPlacesControlsInTheParentsFrame) {
    NestedLayouts tree;
    auto form = guitest::Make("Form", 100, 100, 400, 300, doc);
    tree.row->AddToParent(form);
    // The row is 400 wide from left 6, so the column gets 400 - 10 = 390 from left 6 + 10 = 16.
    // Button b keeps its height of 10 there, which leaves c at top 5 + 10 = 15 with a height of
    // 300 - 10 = 290.
    tree.row->SetBounds(5, 6, 400, 300);
    EXPECT_EQ(BoxOf(*tree.a), (Box{5, 6, 10, 10}));
    EXPECT_EQ(BoxOf(*tree.b), (Box{5, 16, 20, 10})) << "the column starts after the first button";
    EXPECT_EQ(BoxOf(*tree.c), (Box{15, 16, 390, 290}));
    // Bounds are relative to the form, which stands at (100, 100), so the point one unit inside c
    // is x = 100 + 16 + 1 = 117 and y = 100 + 15 + 1 = 116. The search finds c itself and no
    // layout in between.
    EXPECT_EQ(doc->GetControlAt(MouseEventArgs(100 + 16 + 1, 100 + 15 + 1, 0)), tree.c);
}

struct FlagCase {
    const char* name;
    std::function<void(Control&)> operation;
    std::function<bool(Control&)> flag;
    bool expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to live in the same namespace as
// FlagCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.name; }

class LayoutPassesFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(LayoutPassesFlags, ReachesEveryControlAndLeavesTheLayoutsOwnFlag) {
    const FlagCase& c = GetParam();
    NestedLayouts tree;
    // Every flag starts opposite to what the operation sets.
    const auto start = [&](Control& control) {
        // Both flags are inverted, whichever one the case is about. An operation that did nothing
        // would leave the controls at !expected and fail; without this, Show and Enable could pass
        // on flags that were false from the start.
        control.hidden = !c.expected;
        control.disabled = !c.expected;
    };
    for (const auto& control : tree.Controls()) start(*control);
    for (const auto& layout : tree.Layouts()) start(*layout);
    // Only the row is called, so b, c and d can change just because the column and the align
    // layout hand the call on.
    c.operation(*tree.row);
    for (const auto& control : tree.Controls()) EXPECT_EQ(c.flag(*control), c.expected) << control->name;
    for (const auto& layout : tree.Layouts()) EXPECT_EQ(c.flag(*layout), !c.expected) << layout->name << "'s own flag";
}

INSTANTIATE_TEST_SUITE_P(
    Operations, LayoutPassesFlags,
    ::testing::Values(FlagCase{"Hide", [](Control& l) { l.Hide(); }, [](Control& c) { return bool(c.hidden); }, true},
                      FlagCase{"SetHidden", [](Control& l) { l.SetHidden(true); },
                               [](Control& c) { return bool(c.hidden); }, true},
                      FlagCase{"Show", [](Control& l) { l.Show(false); },
                               [](Control& c) { return bool(c.hidden); }, false},
                      FlagCase{"Disable", [](Control& l) { l.Disable(); },
                               [](Control& c) { return bool(c.disabled); }, true},
                      FlagCase{"Enable", [](Control& l) { l.Enable(); },
                               [](Control& c) { return bool(c.disabled); }, false}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

TEST_F(LayoutInTree, ShowPassesItsBringToFrontOnAndTheControlsComeForward) {
    NestedLayouts tree;
    auto form = guitest::Make("Form", 0, 0, 400, 300, doc);
    auto other = guitest::Make("Other", 0, 0, 10, 10);
    tree.row->AddToParent(form);
    form->AddChild(other);
    // With Other in front, c can be first at the end only if the column's Show moved it there.
    form->MoveToFront(other);

    tree.column->Show(true);
    EXPECT_EQ(tree.b->lastShowBringsToFront, true);
    EXPECT_EQ(tree.c->lastShowBringsToFront, true);
    EXPECT_FALSE(tree.a->lastShowBringsToFront.has_value()) << "outside the column";
    EXPECT_EQ(form->GetFirst(), tree.c) << "the column's last control came in front last";

    // Overwrites the true recorded for b and c and fills the values still empty for a and d, so
    // false in all four shows that the argument itself is passed on, not a fixed value.
    tree.row->Show(false);
    for (const auto& control : tree.Controls()) EXPECT_EQ(control->lastShowBringsToFront, false) << control->name;
}

struct WrapCase {
    const char* name;
    std::function<std::shared_ptr<AutoLayout>(const ControlPtr&)> make;
    // Only the align layout takes the offered cell before it looks for a
    // child.
    bool takesTheCellWithoutAChild = false;
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }

class SingleChildLayoutStandsForItsChild : public ::testing::TestWithParam<WrapCase> {};

TEST_P(SingleChildLayoutStandsForItsChild, GetSharedIsTheChildOrEmpty) {
    auto child = Keeps(30, 10);
    EXPECT_EQ(GetParam().make(child)->GetShared(), child);
    EXPECT_EQ(GetParam().make(nullptr)->GetShared(), nullptr);
}

TEST_P(SingleChildLayoutStandsForItsChild, WithoutAChildAPassKeepsTheSize) {
    auto layout = GetParam().make(nullptr);
    // The fields are written directly because SetWidth and SetHeight do nothing in the directions
    // a fixed layout controls, as FixedLayoutSize checks.
    layout->width = 12;
    layout->height = 34;
    layout->SetBounds(5, 6, 120, 80);
    // The position 5, 6 is taken in each case; only the size differs: 12 x 34 stays, while the
    // align layout has already taken the cell's 120 x 80.
    const Box expected = GetParam().takesTheCellWithoutAChild ? Box{5, 6, 120, 80} : Box{5, 6, 12, 34};
    EXPECT_EQ(BoxOf(*layout), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SingleChildLayoutStandsForItsChild,
    ::testing::Values(
        WrapCase{"FixedWidthLayout", [](const ControlPtr& c) { return std::make_shared<FixedWidthLayout>(c); }},
        WrapCase{"FixedHeightLayout", [](const ControlPtr& c) { return std::make_shared<FixedHeightLayout>(c); }},
        WrapCase{"FixedSizeLayout", [](const ControlPtr& c) { return std::make_shared<FixedSizeLayout>(c); }},
        WrapCase{"AlignLayout", [](const ControlPtr& c) { return std::make_shared<AlignLayout>(0x30, c); }, true},
        WrapCase{"StretchHorizontalLayout",
                 [](const ControlPtr& c) { return std::make_shared<StretchHorizontalLayout>(c); }},
        WrapCase{"StretchVerticalLayout",
                 [](const ControlPtr& c) { return std::make_shared<StretchVerticalLayout>(c); }},
        WrapCase{"StretchFullLayout", [](const ControlPtr& c) { return std::make_shared<StretchFullLayout>(c); }}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST(LayoutsWithSeveralChildren, GetSharedIsTheLayoutItself) {
    auto row = std::make_shared<HorizontalLayout>();
    row->AddChild(Keeps(1, 1));
    EXPECT_EQ(row->GetShared(), row);
    auto quad = std::make_shared<QuadLayout>(Keeps(1, 1), nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(quad->GetShared(), quad);
}

struct FixedCase {
    const char* name;
    std::function<std::shared_ptr<AutoLayout>(const ControlPtr&)> make;
    bool ignoresWidth;
    bool ignoresHeight;
};

void PrintTo(const FixedCase& c, std::ostream* out) { *out << c.name; }

class FixedLayoutSize : public ::testing::TestWithParam<FixedCase> {};

// A fixed layout's size in a fixed direction changes only through its own
// pass, to the child's size there.
TEST_P(FixedLayoutSize, SettersOfTheFixedDirectionsDoNothing) {
    const FixedCase& c = GetParam();
    auto layout = c.make(Keeps(30, 10));
    // The cell is larger than the child both ways, so 30 x 10 can only come from the child. The
    // check is an ASSERT because the steps below start from that size.
    layout->SetBounds(0, 0, 100, 50);
    ASSERT_EQ(BoxOf(*layout), (Box{0, 0, 30, 10}));

    layout->SetWidth(77);
    layout->SetHeight(66);
    // For FixedWidthLayout the width stays 30 and the height becomes 66; FixedHeightLayout gives
    // 77 and 10, and FixedSizeLayout keeps 30 x 10.
    EXPECT_EQ(layout->width, c.ignoresWidth ? 30 : 77);
    EXPECT_EQ(layout->height, c.ignoresHeight ? 10 : 66);

    layout->SetBounds(0, 0, 100, 50);
    EXPECT_EQ(BoxOf(*layout), (Box{0, 0, 30, 10})) << "the pass sets the child's size again";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FixedLayoutSize,
    ::testing::Values(
        FixedCase{"FixedWidthLayout", [](const ControlPtr& c) { return std::make_shared<FixedWidthLayout>(c); }, true,
                  false},
        FixedCase{"FixedHeightLayout", [](const ControlPtr& c) { return std::make_shared<FixedHeightLayout>(c); },
                  false, true},
        FixedCase{"FixedSizeLayout", [](const ControlPtr& c) { return std::make_shared<FixedSizeLayout>(c); }, true,
                  true}),
    [](const ::testing::TestParamInfo<FixedCase>& info) { return std::string(info.param.name); });

TEST(LayoutPreferredSize, NestedLayoutsContributeTheirPreferredSize) {
    // No pass runs in this test, so the sizes are worked out from the children's preferences
    // rather than read from an earlier placement.
    NestedLayouts tree;
    // Column: widest 30, heights 10 + 10; aligned: its button's 40 x 10.
    EXPECT_EQ(tree.column->GetWidth(), 30);
    EXPECT_EQ(tree.column->GetHeight(), 20);
    EXPECT_EQ(tree.row->GetWidth(), 10 + 30 + 40);
    EXPECT_EQ(tree.row->GetHeight(), 20);
    auto stretched = std::make_shared<StretchHorizontalLayout>(tree.row);
    EXPECT_EQ(stretched->GetWidth(), 16) << "whatever the child prefers";
    EXPECT_EQ(stretched->GetHeight(), 20);
}

TEST(LayoutPreferredSize, EndsOfTheChildrenCountTheirPositions) {
    auto layout = std::make_shared<DynamicLayout>();
    EXPECT_EQ(layout->MaxChildRight(), 0);
    EXPECT_EQ(layout->MaxChildBottom(), 0);
    auto child = Keeps(30, 10);
    // Asks for 0 x 0, but the button keeps 30 x 10 and only moves, so its right end is 7 + 30 = 37
    // and its bottom 5 + 10 = 15. The sum of widths leaves the offset of 7 out.
    child->SetBounds(5, 7, 0, 0);
    layout->AddChild(child);
    layout->AddChild(nullptr);
    EXPECT_EQ(layout->MaxChildRight(), 37);
    EXPECT_EQ(layout->MaxChildBottom(), 15);
    EXPECT_EQ(layout->SumChildWidths(), 30) << "an empty entry counts nothing";
}

// A child that, while it is placed or measured, asks another thread whether
// DrawLock and ChildListLock are free.
class LockProbe : public Control {
public:
    LockProbe() : Control("LockProbe", 0, 0, 10, 10) {}

    void SetBounds(int t, int l, int w, int h) override {
        drawLockFreeWhilePlaced = FreeElsewhere(DrawLock);
        childListLockFreeWhilePlaced = FreeElsewhere(ChildListLock);
        Control::SetBounds(t, l, w, h);
    }

    int GetWidth() override {
        childListLockFreeWhileMeasured = FreeElsewhere(ChildListLock);
        return Control::GetWidth();
    }

    // Empty until the matching method has run, so comparing with false also fails when the probe
    // was never placed or measured.
    std::optional<bool> drawLockFreeWhilePlaced;
    std::optional<bool> childListLockFreeWhilePlaced;
    std::optional<bool> childListLockFreeWhileMeasured;

private:
    template <typename Lockable>
    static bool FreeElsewhere(Lockable& lock) {
        // The try has to come from another thread, since a recursive lock would let its owner in
        // again and look free. get() waits for the answer, and a lock that was obtained is
        // released at once, so probing leaves it as it was.
        return std::async(std::launch::async, [&] {
                   if (!lock.try_lock()) return false;
                   lock.unlock();
                   return true;
               }).get();
    }
};

TEST(LayoutPassLocks, RelayoutHoldsDrawLockAndPlacesWithoutChildListLock) {
    auto probe = std::make_shared<LockProbe>();
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(probe);
    auto row = std::make_shared<RightPriorityLayout>(column, Keeps(5, 5), 2);
    // The fields give Relayout a size to divide without calling SetBounds, which would already run
    // a pass.
    row->width = 100;
    row->height = 20;

    row->Relayout();
    EXPECT_EQ(probe->drawLockFreeWhilePlaced, false);
    EXPECT_EQ(probe->childListLockFreeWhilePlaced, true);
    // The right child keeps 5 and the gap takes 2, so the column gets 100 - 5 - 2 = 93 and hands
    // the probe that width and the full height of 20.
    EXPECT_EQ(BoxOf(*probe), (Box{0, 0, 93, 20}));

    EXPECT_EQ(row->GetWidth(), 93 + 5 + 2) << "the sums reach the probe through the column";
    EXPECT_EQ(probe->childListLockFreeWhileMeasured, true);
}

TEST(LayoutPassThreads, PassesRunWhileAnotherThreadChangesTheLayout) {
    auto row = std::make_shared<EqualHorizontalLayout>(2);
    auto first = Keeps(10, 10);
    auto last = Takes(10, 10);
    row->AddChild(first);
    row->AddChild(last);
    row->width = 100;
    row->height = 20;

    // Each round ends with the child it added removed again and the row shown, so the final state
    // is known however the rounds interleave with the passes. Sizes in between are not checked
    // because they depend on timing.
    std::thread handler([&] {
        for (int i = 0; i < 300; ++i) {
            auto added = Keeps(5, 5);
            row->AddChild(added);
            row->gap = i % 5;
            row->Hide();
            row->Show(false);
            row->RemoveChild(added);
        }
        // The last round, i = 299, leaves a gap of 299 % 5 = 4; the box checked below needs 2.
        row->gap = 2;
    });
    for (int i = 0; i < 300; ++i) {
        row->Relayout();
        row->GetWidth();
    }
    // The checks wait for the handler to finish, and the SetBounds pass below then places the
    // children with the final list and gap.
    handler.join();

    EXPECT_EQ(row->CopyChildren(), (Control::ChildList{first, last}));
    row->SetBounds(0, 0, 100, 20);
    EXPECT_EQ(BoxOf(*last), (Box{0, 12, 49, 20})) << "cells of (100 - 2) / 2 after the 10 the button kept";
    EXPECT_FALSE(first->hidden);
}
