// The control tree without drawing: hit testing, lookup, event translation,
// paths, z order, click delivery by event type, and the helpers that bind
// children to parents.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/controls/ControlLifetime.h"
#include "gui/controls/GuiColors.h"
#include "gui/controls/TreeState.h"
#include "gui/support/RecordingControl.h"

using guitest::Make;
using guitest::Names;
using guitest::RecordingControl;

namespace {

using ControlTree = guitest::WithDocument<>;

// The type defaults to Move, so tests about geometry alone can leave it out. Tests about delivery
// pass one, because a control picks its handler by event type.
MouseEventArgs At(double x, double y, std::int32_t type = MouseEventType::Move) {
    MouseEventArgs e(x, y, 0);
    e.type = type;
    return e;
}

struct HitCase {
    const char* name;
    double x, y;
    bool hit;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

// The control under test has no parent, so a case's x and y are compared directly with its left
// and top, and no document is needed.
class ControlHitTest : public ::testing::TestWithParam<HitCase> {};

}  // namespace

// Control at left 10, top 20, 30 x 40: both edges belong to it.
TEST_P(ControlHitTest, EdgesAreInclusive) {
    // Make takes top before left, then width and height. The control therefore spans x from 10 to
    // 10 + 30 = 40 and y from 20 to 20 + 40 = 60.
    auto c = Make("C", 20, 10, 30, 40);
    EXPECT_EQ(c->HitTest(At(GetParam().x, GetParam().y)), GetParam().hit);
}

// Each miss crosses a single edge while its other coordinate stays inside, so a failing name
// points at one comparison. The pair 9.99 and 40.01 also shows that coordinates are compared as
// doubles: rounding would turn 9.99 into a hit at 10, and truncation would turn 40.01 into a hit
// at 40.
INSTANTIATE_TEST_SUITE_P(Points, ControlHitTest,
                         ::testing::Values(HitCase{"TopLeftCorner", 10, 20, true},
                                           HitCase{"RightEdge", 40, 30, true},
                                           HitCase{"BottomEdge", 20, 60, true},
                                           HitCase{"BottomRightCorner", 40, 60, true},
                                           HitCase{"LeftOfLeftEdge", 9.99, 30, false},
                                           HitCase{"RightOfRightEdge", 40.01, 30, false},
                                           HitCase{"AboveTop", 20, 19.5, false},
                                           HitCase{"BelowBottom", 20, 60.5, false}),
                         [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

TEST_F(ControlTree, HitTestRefusesHiddenAndConsumedUnlessAlwaysHit) {
    auto c = Make("C", 0, 0, 10, 10);
    // The point lies well inside the control, so only the consumed flag can make the answer false.
    MouseEventArgs consumed = At(5, 5);
    consumed.consumed = true;
    EXPECT_FALSE(c->HitTest(consumed));
    c->Hide();
    EXPECT_FALSE(c->HitTest(At(5, 5)));
    // The control stays hidden from here on, so the two answers below show that alwaysHit is
    // decided before the hidden flag, the bounds and the consumed flag.
    c->alwaysHit = true;
    EXPECT_TRUE(c->HitTest(At(500, 500))) << "alwaysHit answers true even hidden and far away";
    EXPECT_TRUE(c->HitTest(consumed));
}

TEST_F(ControlTree, GetControlAtFindsTheDeepestVisibleControl) {
    // Positions are relative to the parent. The form covers x 100 to 300 and y 100 to 200, the
    // panel starts at 110, 110 and reaches 210, 160, and the button covers 115 to 135 by 115 to
    // 125. Each point below lies in one level but outside the next deeper one.
    auto form = Make("Form", 100, 100, 200, 100, doc);
    auto panel = Make("Panel", 10, 10, 100, 50, form);
    auto button = Make("Button", 5, 5, 20, 10, panel);

    EXPECT_EQ(doc->GetControlAt(At(120, 120)), button) << "100+10+5 = 115 .. 135";
    EXPECT_EQ(doc->GetControlAt(At(150, 150)), panel);
    EXPECT_EQ(doc->GetControlAt(At(280, 180)), form);
    EXPECT_EQ(doc->GetControlAt(At(50, 50)), doc) << "the root answers where no child is";
    // This point is off the document itself, so even the root does not answer.
    EXPECT_EQ(doc->GetControlAt(At(2000, 50)), nullptr);
}

TEST_F(ControlTree, FrontChildWinsWhereSiblingsOverlap) {
    auto back = Make("Back", 0, 0, 100, 100, doc);
    // Front covers 50 to 150 on both axes and Back covers 0 to 100, so the point 75, 75 used below
    // lies in both.
    auto front = Make("Front", 50, 50, 100, 100);
    doc->UseChildren::MoveToFront(front);  // not a child yet: nothing happens
    EXPECT_FALSE(doc->HasChild(front));
    doc->AddChild(front);
    // AddChild appends, and the start of the child list is the front. A newly added control is
    // thus behind its equal siblings until it is moved.
    doc->UseChildren::MoveToFront(front);
    EXPECT_EQ(doc->GetControlAt(At(75, 75)), front);
    doc->UseChildren::MoveToBack(front);
    EXPECT_EQ(doc->GetControlAt(At(75, 75)), back);
}

TEST_F(ControlTree, HiddenControlIsNeverReturnedEvenWithAlwaysHit) {
    auto form = Make("Form", 0, 0, 100, 100, doc);
    auto hiddenChild = Make("Hidden", 0, 0, 100, 100, form);
    // HitTest alone would answer true for this child, since alwaysHit outranks hidden there.
    // GetControlAt has to check the hidden flag itself, and the search then falls back to the
    // form.
    hiddenChild->alwaysHit = true;
    hiddenChild->Hide();
    EXPECT_EQ(doc->GetControlAt(At(50, 50)), form);
    form->alwaysHit = true;
    form->Hide();
    EXPECT_EQ(doc->GetControlAt(At(50, 50)), doc);
    EXPECT_EQ(form->GetControlAt(At(50, 50)), nullptr) << "asked directly, a hidden control answers empty";
}

TEST_F(ControlTree, PartOfAChildOutsideItsParentIsNeverHit) {
    auto form = Make("Form", 0, 0, 100, 100, doc);
    // In the form's frame the child spans x 50 to 250 and y 10 to 30, while the form ends at x =
    // 100. The point 180, 15 is therefore inside the child but outside the parent, and 80, 15 is
    // inside both.
    auto wide = Make("Wide", 10, 50, 200, 20, form);  // reaches x = 250
    EXPECT_EQ(doc->GetControlAt(At(80, 15)), wide);
    EXPECT_EQ(doc->GetControlAt(At(180, 15)), doc) << "beyond the form's right edge";
    // Only the combination is fixed here: whatever ChildHitTest answers beyond the edge, the
    // form's own HitTest has to keep the point out.
    EXPECT_FALSE(form->ChildHitTest(At(180, 15)) && form->HitTest(At(180, 15)));
    EXPECT_TRUE(form->ChildHitTest(At(80, 15)));
}

TEST_F(ControlTree, ChildEventIsInTheParentsOwnFrame) {
    auto c = Make("C", 20, 10, 5, 5);
    MouseEventArgs e = At(100, 200, MouseEventType::LeftDrag);
    e.dx = 3;
    e.leftButton = true;
    // The control's left and top are subtracted, giving 100 - 10 = 90 and 200 - 20 = 180, which is
    // the frame its children are placed in. The drag distance dx is a difference between points,
    // so it passes through unshifted, as do the button state and the type.
    const MouseEventArgs child = c->ToChildEvent(e, nullptr);
    EXPECT_EQ(child.x, 90);
    EXPECT_EQ(child.y, 180);
    EXPECT_EQ(child.dx, 3);
    EXPECT_TRUE(child.leftButton);
    EXPECT_EQ(child.type, MouseEventType::LeftDrag);
}

TEST_F(ControlTree, AncestorChainAndDescendantEventRunFromTargetToRoot) {
    auto form = Make("Form", 100, 100, 200, 200, doc);
    auto button = Make("Button", 10, 20, 50, 20, form);
    auto stranger = Make("Stranger", 0, 0, 5, 5);

    Control::Chain chain;
    // The chain is filled from the target upwards and includes both ends, so the target is its
    // first entry and the root its last.
    Control::GetAncestors(doc, button, chain);
    EXPECT_EQ(Names(chain), (std::vector<std::string>{"Button", "Form", "Doc"}));

    // The button's own left and top are not subtracted, because HitTest compares a point with them
    // in the parent's frame. The result 30, 15 falls within the button's x 20 to 70 and y 10 to
    // 30; subtracting them as well would give 10, 5 and miss.
    const MouseEventArgs e = Control::ToDescendantEvent(At(130, 115), chain, button);
    EXPECT_EQ(e.x, 130 - 0 - 100) << "the button's parent frame: root and form subtracted";
    EXPECT_EQ(e.y, 115 - 0 - 100);
    EXPECT_TRUE(button->HitTest(e));

    // A control that does not lead up to the given root leaves the chain empty, not partly filled,
    // so callers can test for emptiness.
    Control::Chain none;
    Control::GetAncestors(doc, stranger, none);
    EXPECT_TRUE(none.empty());
}

TEST_F(ControlTree, PathNamesEveryControlFromReceiverToTarget) {
    auto form = Make("VolumeForm", 0, 0, 10, 10, doc);
    // This sibling comes before the target in the child list and must not leave its name in the
    // path when the search passes it by.
    Make("Other", 0, 0, 10, 10, form);
    auto ok = Make("ButtonOK", 0, 0, 10, 10, form);
    EXPECT_EQ(doc->GetPathTo(ok), "Doc.VolumeForm.ButtonOK");
    // A control is its own target here: the path is one name without a dot. An empty string is
    // what marks a target that was not found.
    EXPECT_EQ(form->GetPathTo(form), "VolumeForm");
    EXPECT_EQ(form->GetPathTo(doc), "") << "the root is not below the form";
    EXPECT_EQ(doc->GetPathTo(Make("Loose", 0, 0, 1, 1)), "");
}

TEST_F(ControlTree, BoundsTextAndSizes) {
    auto c = Make("C", 20, 10, 300, 400);
    // The text puts left before top, the reverse of the argument order of Make and SetBounds.
    EXPECT_EQ(c->GetBoundsText(), "(10x20, 300x400)");
    EXPECT_EQ(c->GetRight(), 310);
    EXPECT_EQ(c->GetBottom(), 420);
    // A negative size is raised to 0 both on construction and in SetBounds, so width and height
    // never read as less than zero.
    auto negative = Make("N", 0, 0, -5, -7);
    EXPECT_EQ(negative->GetWidth(), 0);
    EXPECT_EQ(negative->GetHeight(), 0);
    negative->SetBounds(1, 2, 3, -1);
    EXPECT_EQ(negative->GetBoundsText(), "(2x1, 3x0)");
}

TEST_F(ControlTree, PerformClickDeliversATypeZeroEventAtTheCentre) {
    // The centre uses whole-number halves: 5 / 2 = 2, giving x = 10 + 2 = 12 and y = 20 + 2 = 22.
    // Like a real event, the point is in the parent's frame.
    auto c = Make("C", 20, 10, 5, 5, doc);
    c->PerformClick();
    // The assertion has to be fatal, because the next line takes a reference to the first recorded
    // call.
    ASSERT_EQ(c->Handlers(), std::vector<std::string>{"LeftClick"});
    const MouseEventArgs& e = c->calls[0].event;
    EXPECT_EQ(e.type, 0);
    EXPECT_EQ(e.x, 12);
    EXPECT_EQ(e.y, 22);
    EXPECT_EQ(e.z, 0);
    EXPECT_FALSE(e.leftButton || e.consumed || e.wasDrag);
}

// Clicking a nested control brings it to the front of its parent; the form
// comes forward when the event bubbles up to it, but never past a top-level
// control with a higher zOrder.
TEST_F(ControlTree, BringToFrontMovesInsideTheParentAndKeepsZOrder) {
    auto a = Make("A", 0, 0, 100, 100, doc);
    auto b = Make("B", 0, 0, 100, 100, doc);
    auto top = Make("Top", 0, 0, 10, 10, doc);
    top->zOrder = 5;
    // The sort puts higher zOrder values first, so Top moves ahead of A and B, which keep the
    // order they were added in.
    doc->SortChildren(Control::CompareZOrder);
    auto first = Make("First", 0, 0, 10, 10, b);
    auto second = Make("Second", 20, 20, 10, 10, b);
    ASSERT_EQ(Names(doc->CopyChildren()), (std::vector<std::string>{"Top", "A", "B"}));

    MouseEventArgs click = At(25, 25, MouseEventType::LeftRelease);
    // Calling the handler directly delivers the event to this control alone. Only the child list
    // of b changes, as nothing here carries the event up to the form.
    second->OnMouseEvent(click);
    EXPECT_EQ(Names(b->CopyChildren()), (std::vector<std::string>{"Second", "First"}));
    EXPECT_EQ(Names(doc->CopyChildren()), (std::vector<std::string>{"Top", "A", "B"})) << "the form stays put";

    // This second call plays the part of the bubbling. B passes A, which has the same zOrder 0,
    // but stops behind Top with its 5.
    b->OnMouseEvent(click);
    EXPECT_EQ(Names(doc->CopyChildren()), (std::vector<std::string>{"Top", "B", "A"}));
    a->BringToFront();
    EXPECT_EQ(Names(doc->CopyChildren()), (std::vector<std::string>{"Top", "A", "B"}));
}

TEST_F(ControlTree, EqualZOrdersKeepTheirOrderThroughTheSort) {
    std::vector<std::shared_ptr<RecordingControl>> controls;
    for (const char* name : {"P", "Q", "R", "S"}) controls.push_back(Make(name, 0, 0, 1, 1, doc));
    // R drops below the zero of the others and goes last. P, Q and S compare equal, so their
    // unchanged order depends on the sort being stable.
    controls[2]->zOrder = -1;
    doc->SortChildren(Control::CompareZOrder);
    EXPECT_EQ(Names(doc->CopyChildren()), (std::vector<std::string>{"P", "Q", "S", "R"}));
}

TEST_F(ControlTree, BringToFrontWithoutADocumentDoesNothing) {
    auto b = Make("B", 0, 0, 1, 1, doc);
    Make("C", 0, 0, 1, 1, doc);
    // Clearing the locked document does not empty doc, which the test still holds, so its child
    // list can be read after the call.
    SetLockedDocument(nullptr);
    b->BringToFront();
    EXPECT_EQ(Names(doc->CopyChildren()), (std::vector<std::string>{"B", "C"}));
}

TEST_F(ControlTree, OperationsNeedingTheSharedSelfThrowOnAnUnownedControl) {
    // The control lives on the stack with no shared_ptr owning it, so there is no shared self to
    // hand out and the request throws.
    RecordingControl loose("Loose");
    EXPECT_THROW(loose.GetShared(), std::bad_weak_ptr);
    EXPECT_THROW(loose.Focus(), std::bad_weak_ptr);
    EXPECT_THROW(loose.SharedAs<RecordingControl>(), std::bad_weak_ptr);
    auto owned = Make("Owned", 0, 0, 1, 1);
    EXPECT_EQ(owned->SharedAs<RecordingControl>(), owned);
    // A wrong type is a different case from a missing owner: the cast yields an empty pointer and
    // nothing is thrown.
    EXPECT_EQ(std::make_shared<Control>("Plain")->SharedAs<RecordingControl>(), nullptr);
}

TEST_F(ControlTree, ContainsAndClearChildrenCoverTheWholeSubtree) {
    auto form = Make("Form", 0, 0, 1, 1, doc);
    auto inner = Make("Inner", 0, 0, 1, 1, form);
    auto leaf = Make("Leaf", 0, 0, 1, 1, inner);
    // Contains looks downwards through any depth and counts the control itself, but does not look
    // up to a parent.
    EXPECT_TRUE(doc->Contains(leaf));
    EXPECT_TRUE(leaf->Contains(leaf));
    EXPECT_FALSE(inner->Contains(form));
    doc->ClearChildren();
    EXPECT_TRUE(doc->CopyChildren().empty());
    // The local pointers keep the removed controls alive, so inner can still be asked for its
    // children after the tree has let go of it.
    EXPECT_TRUE(inner->CopyChildren().empty()) << "grandchildren cleared too";
}

TEST_F(ControlTree, RemoveChildRemovesEveryEqualEntry) {
    auto c = Make("C", 0, 0, 1, 1, doc);
    // Make has already added the control, so the list now holds it twice. A single removal has to
    // take out both entries, and a second one then reports false.
    doc->AddChild(c);
    EXPECT_TRUE(doc->UseChildren::RemoveChild(c));
    EXPECT_FALSE(doc->HasChild(c));
    EXPECT_FALSE(doc->UseChildren::RemoveChild(c));
    EXPECT_EQ(doc->GetFirst(), nullptr);
}

TEST_F(ControlTree, ControlLifetimeAddsSortsAndRemoves) {
    auto low = Make("Low", 0, 0, 1, 1, doc);
    auto progress = Make("Progress", 0, 0, 1, 1);
    // The zOrder must be set before the lifetime object is made, since its constructor does the
    // sorting. With 10 against 0, Progress goes ahead of Low although it is added later.
    progress->zOrder = 10;
    {
        ControlLifetime lifetime(doc, progress);
        EXPECT_EQ(Names(doc->CopyChildren()), (std::vector<std::string>{"Progress", "Low"}));
        // The control is handed over as a temporary. Leaving the block destroys held first and
        // lifetime second, and each takes its control out of the document again.
        auto held = std::make_shared<ControlLifetime>(doc, Make("Held", 0, 0, 1, 1));
        EXPECT_EQ(doc->CopyChildren().size(), 3u);
    }
    EXPECT_EQ(Names(doc->CopyChildren()), (std::vector<std::string>{"Low"}));
    // Without a parent nothing is added, and the destructor at the end of the test has to cope
    // with the null parent too.
    ControlLifetime empty(nullptr, progress);
    EXPECT_EQ(doc->CopyChildren().size(), 1u);
}

TEST_F(ControlTree, FocusIsOneControlAndClearFocusClearsWhicheverHasIt) {
    auto a = Make("A", 0, 0, 1, 1);
    auto b = Make("B", 0, 0, 1, 1);
    a->Focus();
    EXPECT_EQ(Control::GetFocused(), a);
    b->Focus();
    EXPECT_EQ(Control::GetFocused(), b);
    // Clearing is not tied to the caller: a no longer has the focus, yet the call takes it from b.
    a->ClearFocus();
    EXPECT_EQ(Control::GetFocused(), nullptr);
    b->Focus();
    // Neither control has a parent, so this local pointer is the last owner and resetting it
    // destroys the control.
    b.reset();
    EXPECT_EQ(Control::GetFocused(), nullptr) << "the focus does not keep a control alive";
}

TEST_F(ControlTree, TooltipAndTextAreKeptAsGiven) {
    auto c = Make("C", 0, 0, 1, 1);
    EXPECT_EQ(c->GetTooltip(), "");
    c->SetTooltip("Window level");
    c->SetText("Caption");
    EXPECT_EQ(c->GetTooltip(), "Window level");
    EXPECT_EQ(c->GetText(), "Caption");
    EXPECT_EQ(c->GetTooltipDelay(), 1);
    EXPECT_FALSE(c->ShowsTooltipWhilePressed());
    EXPECT_FALSE(c->IsExpanded());
}

TEST_F(ControlTree, NewControlStartsWithTheToolkitDefaults) {
    auto c = Make("C", 0, 0, 1, 1);
    EXPECT_FALSE(c->hidden || c->disabled || c->alwaysHit || c->clip || c->drawBackground || c->drawBorder);
    EXPECT_TRUE(c->drawBeforeChildren);
    EXPECT_EQ(Color(c->backgroundColor), Color(255, 255, 255, 255));
    EXPECT_EQ(Color(c->borderColor), Color(0, 0, 250, 255));
    EXPECT_EQ(Color(c->foregroundColor), Color(255, 255, 255, 255));
    EXPECT_EQ(Color(c->highlightColor), Color(128, 128, 255, 255));
    EXPECT_EQ(c->zOrder, 0);
    EXPECT_EQ(c->GetText(), "");
    EXPECT_TRUE(c->OnKey('a')) << "a key press is taken";
}

TEST_F(ControlTree, AbsolutePositionsSumTheChainAndCountFromTheBottom) {
    // These values are shared by the whole process, so they are saved here and put back at the
    // end. The checks in between are non-fatal on purpose of that: a fatal one would return early
    // and leave the changed values to later tests.
    const std::int32_t savedHeight = GL::ScaledCellHeight, savedWidth = GL::ScaledCellWidth;
    const std::int32_t savedStereo = GL::StereoMode;
    const std::uint64_t savedCell = GL::CurrentCell;
    GL::ScaledCellWidth = 1000;
    GL::ScaledCellHeight = 800;
    GL::CurrentCell = GL::PackCell(0, 0);
    GL::StereoMode = 0;
    auto form = Make("Form", 100, 50, 300, 200, doc);
    auto button = Make("Button", 30, 20, 60, 25, form);

    // Lefts add up along the chain to 50 + 20 = 70, and tops to 100 + 30 = 130. The inverted
    // values measure from the bottom of the 800 high cell, so the button's top is at 670 and its
    // bottom at 645.
    EXPECT_EQ(Control::GetAbsoluteLeft(button), 70);
    EXPECT_EQ(Control::GetAbsoluteTopInverted(button), 800 - 130);
    EXPECT_EQ(Control::GetAbsoluteBottomInverted(button), 800 - 130 - 25);

    GL::StereoMode = 1;
    EXPECT_EQ(Control::GetAbsoluteLeft(button), 70) << "first eye's cell";
    // In stereo the cell's column shifts the result by one ScaledCellWidth: 1 * 1000 + 70 = 1070.
    // Column 0 adds nothing.
    GL::CurrentCell = GL::PackCell(1, 0);
    EXPECT_EQ(Control::GetAbsoluteLeft(button), 1070) << "second eye's cell: one GUI width further";

    // With no locked document there is no root to measure from, and both functions answer 0
    // instead of a partial sum.
    SetLockedDocument(nullptr);
    EXPECT_EQ(Control::GetAbsoluteLeft(button), 0);
    EXPECT_EQ(Control::GetAbsoluteTopInverted(button), 0);
    GL::ScaledCellWidth = savedWidth;
    GL::ScaledCellHeight = savedHeight;
    GL::StereoMode = savedStereo;
    GL::CurrentCell = savedCell;
}

TEST(GuiColors, PaletteAndDefaultsHoldTheirValues) {
    // The table holds the address of each constant next to its expected value, so the comparison
    // reads the shared constant itself.
    const std::pair<const Color*, Color> table[] = {
        {&ColorRed, {255, 0, 0}},         {&ColorMediumRed, {128, 0, 0}},     {&ColorPink, {255, 85, 85}},
        {&ColorOrange, {255, 128, 0}},    {&ColorYellow, {255, 255, 0}},      {&ColorGreen, {0, 255, 0}},
        {&ColorLightGreen, {128, 255, 128}}, {&ColorOffGreen, {76, 127, 126}}, {&ColorDarkGreen, {0, 89, 0}},
        {&ColorCyan, {0, 255, 255}},      {&ColorBlue, {0, 0, 255}},          {&ColorLightBlue, {128, 128, 255}},
        {&ColorPurple, {255, 0, 255}},    {&ColorWhite, {255, 255, 255}},     {&ColorLightGrey, {168, 168, 168}},
        {&ColorGrey, {128, 128, 128}},    {&ColorDarkGrey, {24, 24, 24}},     {&ColorBlack, {0, 0, 0}},
        {&ColorPaleBlue, {204, 204, 255}}, {&ColorDarkPurple, {192, 0, 192}}, {&ColorNearBlue, {0, 0, 250}},
        {&ColorNearGreen, {0, 250, 0}},   {&ColorNearRed, {250, 0, 0}},       {&DefaultBorderColor, {0, 0, 250}},
        {&DefaultForegroundColor, {255, 255, 255}}, {&DefaultHighlightColor, {128, 128, 255}},
        {&ColorMaskDefault, {0, 0, 0}},   {&ColorTabFill, {96, 96, 96}},      {&ColorDrillDefault, {25, 25, 255}},
        {&ColorHierarchyBar, {4, 231, 56}}};
    // The entries carry no names, so a failure is labelled with the hex text of the actual colour.
    for (const auto& [constant, expected] : table) EXPECT_EQ(*constant, expected) << constant->ToHex();
}
