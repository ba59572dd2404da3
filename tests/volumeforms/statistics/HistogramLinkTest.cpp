// A row of the statistics list under the mouse: entering, leaving and
// moving highlight the structure; a left click highlights it with its name
// and then Alt recolours it through the colour form, Shift shows or hides it
// on both sides, Ctrl logs and selects it in the document; a right click
// asks for its menu; a drag released on the row is a click; unchecking
// "RemoveCheckbox" removes the row from inside its own handler.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "gui/colour/ColorForm.h"
#include "gui/controls/TreeState.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "platform/input/Cursors.h"
#include "platform/input/VirtualKeys.h"
#include "support/LogCapture.h"
#include "volumeforms/support/StatisticsFixture.h"

namespace {

using statisticstest::Record;
using statisticstest::Structure;

// The Ctrl test spells this number out in the log message it expects ("URL=5003001"), so the two
// must change together.
constexpr std::int32_t RowUid = 5003001;
constexpr std::int32_t OtherUid = 5003002;

class HistogramLinkTest : public statisticstest::StatisticsFixture {
protected:
    // The base set-up runs first because Produce and Rows work on what it builds. The records go
    // in as structure, then other, so row 0 is the row of structure; the tests that use row rely
    // on that order.
    void SetUp() override {
        StatisticsFixture::SetUp();
        structure = Structure(RowUid, "Left Kidney", Color(0, 200, 100, 255));
        other = Structure(OtherUid, "Right Kidney", Color(200, 0, 100, 255));
        Produce({Record(structure, 1.0), Record(other, 1.0)});
        row = Rows().at(0);
    }
    // The test's own hold on the row is dropped before the base takes its objects down. A colour
    // form the test put in the global is hidden and the earlier pointer put back, so the next test
    // does not meet this one's form.
    void TearDown() override {
        row.reset();
        if (TheColorForm) TheColorForm->Hide();
        TheColorForm = savedColours_;
        StatisticsFixture::TearDown();
    }
    // The modifiers the next clicks carry (the keyboard is left alone: a
    // click acts on the keys held at its own moment).
    void Hold(std::initializer_list<int> keys) {
        // Starting from fresh arguments makes each call replace the keys of the one before instead
        // of adding to them. Hold({}) therefore lets go of everything, which the last part of the
        // Ctrl test needs.
        held_ = MouseEventArgs();
        for (const int key : keys) {
            held_.shiftKey = held_.shiftKey || key == platform::VK_SHIFT;
            held_.controlKey = held_.controlKey || key == platform::VK_CONTROL;
            held_.altKey = held_.altKey || key == platform::VK_MENU;
        }
    }
    MouseEventArgs HeldClick() const { return WithHeld(widgettest::Click(10, 10)); }
    // The event comes in by value and only its three modifier flags are overwritten. Position,
    // type and buttons stay as the caller made them, so the same helper serves clicks and drags.
    MouseEventArgs WithHeld(MouseEventArgs e) const {
        e.shiftKey = held_.shiftKey;
        e.controlKey = held_.controlKey;
        e.altKey = held_.altKey;
        return e;
    }
    static std::vector<Element*> Highlighted() { return Element::GetHighlightList(); }

    Element* structure = nullptr;
    Element* other = nullptr;
    MouseEventArgs held_;
    std::shared_ptr<HistogramLink> row;

private:
    // Initialised when the fixture object is constructed, before SetUp and the test body run, so
    // it holds the form that was there before the test replaced it.
    std::shared_ptr<ColorForm> savedColours_ = TheColorForm;
};

TEST_F(HistogramLinkTest, EnteringLeavingAndMovingFollowTheHighlightRules) {
    // The other structure is highlighted first, so the expected list shows that entering the row
    // replaces the highlight rather than adding to it.
    Element::Highlight(other, true, false);
    row->OnMouseEnter();
    EXPECT_EQ(Highlighted(), std::vector<Element*>{structure});
    EXPECT_EQ(Element::GetHighlightText(), "") << "entering leaves the highlight text";
    row->OnMouseLeave();
    EXPECT_TRUE(Highlighted().empty());
    // Any cursor but the arrow would do here: starting from 3 makes the 0 expected below proof
    // that the move set it.
    platform::SetMouseCursor(3);
    MouseEventArgs move(10, 10, 0);
    row->OnMouseMove(move);
    EXPECT_TRUE(move.consumed);
    EXPECT_EQ(Highlighted(), std::vector<Element*>{structure});
    EXPECT_EQ(Element::GetHighlightText(), "Left Kidney");
    EXPECT_EQ(platform::GetMouseCursor(), 0) << "the arrow";
    // A move another control took is left alone.
    Element::ClearHighlights(false);
    // The highlights were just cleared, so a list that is still empty after this move shows that
    // the row looks at consumed before it acts.
    MouseEventArgs taken(10, 10, 0);
    taken.consumed = true;
    row->OnMouseMove(taken);
    EXPECT_TRUE(Highlighted().empty());
}

// The starting visibility of each side and the one state both sides share after a Shift+click.
// shownAfter is true just when left and right are both false: a structure shown on one side is
// hidden on both, not completed to both.
struct ShiftCase {
    const char* name;
    bool left, right;
    bool shownAfter;
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

class ShiftClick : public HistogramLinkTest, public ::testing::WithParamInterface<ShiftCase> {};

// Shift+click still does what a plain click does, highlighting the structure and setting its name
// as text, but it must not reach the document, so selected stays empty. Both sides are checked
// because the click has to leave them equal whatever they were before.
TEST_P(ShiftClick, ShowsAStructureHiddenOnBothSidesAndHidesAnyOther) {
    const ShiftCase& c = GetParam();
    Element::SetVisible(structure, {.left = c.left, .right = c.right, .emit = false});
    Hold({platform::VK_SHIFT});
    MouseEventArgs click = HeldClick();
    row->OnLeftClick(click);
    EXPECT_TRUE(click.consumed);
    EXPECT_EQ(structure->shownLeft.load(), c.shownAfter);
    EXPECT_EQ(structure->shownRight.load(), c.shownAfter);
    EXPECT_EQ(Highlighted(), std::vector<Element*>{structure});
    EXPECT_EQ(Element::GetHighlightText(), "Left Kidney");
    EXPECT_TRUE(selected.empty());
}

INSTANTIATE_TEST_SUITE_P(Sides, ShiftClick,
                         ::testing::Values(ShiftCase{"HiddenOnBoth", false, false, true},
                                           ShiftCase{"ShownLeftOnly", true, false, false},
                                           ShiftCase{"ShownRightOnly", false, true, false},
                                           ShiftCase{"ShownOnBoth", true, true, false}),
                         [](const ::testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

// Alt and Shift are held together to fix their order. The structure starts hidden, so if Shift had
// acted as well the click would have shown it; shownLeft staying false proves that Alt alone was
// served.
TEST_F(HistogramLinkTest, AltOpensTheColourFormAndTheChosenColourRecolours) {
    TheColorForm = std::make_shared<ColorForm>("ColorForm", 0, 0, 200, 200);
    // The form joins the GUI tree for this test and is taken out again at the end, since putting
    // the global pointer back in TearDown would not remove it from root.
    root->AddChild(TheColorForm);
    Hold({platform::VK_MENU, platform::VK_SHIFT});
    MouseEventArgs click = HeldClick();
    row->OnLeftClick(click);
    EXPECT_TRUE(click.consumed);
    ASSERT_FALSE(TheColorForm->IsHidden());
    EXPECT_FALSE(structure->shownLeft.load()) << "Alt comes before Shift";
    TheColorForm->SetExample(Color(10, 20, 30, 255));
    // The save handler is called directly with the button as its sender, so the test needs no
    // button position. The row's structure gets its new colour through this call, not through the
    // click on the row.
    TheColorForm->saveButton->click(TheColorForm->saveButton);
    EXPECT_EQ(structure->GetColor(), Color(10, 20, 30, 255));
    root->RemoveChild(TheColorForm);
}

// Three clicks in one test: Shift with Ctrl selects nothing, Ctrl alone selects and logs, and no
// key leaves the selection list as it was. Together with the Alt test this fixes the order Alt,
// Shift, Ctrl.
TEST_F(HistogramLinkTest, CtrlLogsTheUidAndSelectsTheStructureInTheDocument) {
    Hold({platform::VK_CONTROL, platform::VK_SHIFT});
    testsupport::LogCapture log;
    MouseEventArgs click = HeldClick();
    row->OnLeftClick(click);
    EXPECT_TRUE(click.consumed);
    EXPECT_EQ(selected, std::vector<std::int32_t>{}) << "Shift comes before Ctrl";
    Hold({platform::VK_CONTROL});
    // A new event is needed for each click: the one before came back consumed, and the row ignores
    // a consumed event.
    click = HeldClick();
    row->OnLeftClick(click);
    EXPECT_EQ(selected, std::vector<std::int32_t>{RowUid});
    EXPECT_TRUE(log.HasMessage("Info Item: Info Item Clicked - URL=5003001"));
    // Without a key only the highlight.
    Hold({});
    click = HeldClick();
    row->OnLeftClick(click);
    EXPECT_TRUE(click.consumed);
    // Still one entry, the one from the Ctrl+click, so the plain click selected nothing more.
    EXPECT_EQ(selected.size(), 1u);
}

// Ctrl pressed only after the click, before the mouse thread handles it,
// does not make it a Ctrl+click.
TEST_F(HistogramLinkTest, AKeyPressedAfterTheClickIsNotPartOfIt) {
    // The key goes down in the keyboard's table while the event's own flags stay false. A row that
    // asked the keyboard instead of the event would take this for Ctrl+click and fill selected.
    Keyboard::KeyState[platform::VK_CONTROL] = 0x80;
    MouseEventArgs click = HeldClick();
    row->OnLeftClick(click);
    // The key table is shared by the whole process, so it is initialised again before the
    // expectations and the pressed Ctrl does not reach later tests.
    Keyboard::Init();
    EXPECT_TRUE(click.consumed);
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(Highlighted(), std::vector<Element*>{structure});
}

// A custom structure has nothing to select in the document, so Ctrl falls back to the plain
// highlight and writes no "Info Item" line. The click still counts as handled.
TEST_F(HistogramLinkTest, CtrlOnACustomStructureOnlyHighlights) {
    Element* const custom = Element::CreateCustom("Drawn Region");
    Produce({Record(custom, 1.0)});
    // Produce adds to the two rows made in SetUp, so the new one is the last. The assertion below
    // stops the test if that order ever changes.
    const auto customRow = Rows().back();
    ASSERT_EQ(customRow->structure, custom);
    Hold({platform::VK_CONTROL});
    testsupport::LogCapture log;
    MouseEventArgs click = HeldClick();
    customRow->OnLeftClick(click);
    EXPECT_TRUE(click.consumed);
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(Highlighted(), std::vector<Element*>{custom});
    for (const std::string& message : log.Messages()) EXPECT_EQ(message.find("Info Item"), std::string::npos);
}

// Two reasons for the row to stay out, tried in turn: an event already taken while the document is
// there, and a fresh event with no document. In the second case the event must stay unconsumed.
// The empty highlight list at the end covers both clicks, as either would have added the
// structure.
TEST_F(HistogramLinkTest, WithoutADocumentOrOnAConsumedEventALeftClickDoesNothing) {
    Hold({platform::VK_SHIFT});
    MouseEventArgs taken = HeldClick();
    taken.consumed = true;
    row->OnLeftClick(taken);
    EXPECT_FALSE(structure->shownLeft.load());
    SetLockedDocument(nullptr);
    MouseEventArgs click = HeldClick();
    row->OnLeftClick(click);
    EXPECT_FALSE(click.consumed);
    EXPECT_FALSE(structure->shownLeft.load());
    EXPECT_TRUE(Highlighted().empty());
}

TEST_F(HistogramLinkTest, ARightClickAsksForTheStructuresMenu) {
    MouseEventArgs click = widgettest::Click(10, 10, MouseEventType::RightRelease);
    row->OnRightClick(click);
    EXPECT_TRUE(click.consumed);
    // The fixture's menus list collects the structures a menu was asked for, so one entry also
    // means that it was asked for once.
    EXPECT_EQ(menus, std::vector<Element*>{structure});
}

// One drag event on the row: right picks the button, and released says whether that button is
// already up when the event arrives.
struct DragCase {
    const char* name;
    bool right;
    bool released;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class DragOnRow : public HistogramLinkTest, public ::testing::WithParamInterface<DragCase> {};

// Ctrl is held so that a left click leaves a trace: a released left drag adds one uid to selected,
// while a right one adds one entry to menus. A drag with its button still down must leave both the
// list and the event untouched, so that it can go on.
TEST_P(DragOnRow, OnlyAReleasedDragActsAsTheClick) {
    const DragCase& c = GetParam();
    Hold({platform::VK_CONTROL});
    MouseEventArgs drag = WithHeld(MouseEventArgs(10, 10, 0));
    drag.type = c.right ? MouseEventType::RightDrag : MouseEventType::LeftDrag;
    // A button flag is true just for the case's own button while it is held. LeftHeld gives true
    // and false, RightHeld false and true, and both released cases give false twice.
    drag.leftButton = !c.right && !c.released;
    drag.rightButton = c.right && !c.released;
    if (c.right)
        row->OnRightDrag(drag);
    else
        row->OnLeftDrag(drag);
    EXPECT_EQ(drag.consumed, c.released);
    const std::size_t acted = c.released ? 1u : 0u;
    EXPECT_EQ(c.right ? menus.size() : selected.size(), acted);
}

INSTANTIATE_TEST_SUITE_P(Buttons, DragOnRow,
                         ::testing::Values(DragCase{"LeftReleased", false, true}, DragCase{"LeftHeld", false, false},
                                           DragCase{"RightReleased", true, true}, DragCase{"RightHeld", true, false}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// The label lies on the row, so an event it consumed would be lost to the row. It may set the
// cursor, but it has to hand on moves and clicks unconsumed and ask for no menu itself.
TEST_F(HistogramLinkTest, TheNameLabelSetsTheArrowAndLeavesClicksToTheRow) {
    platform::SetMouseCursor(3);
    MouseEventArgs move(10, 10, 0);
    row->labelElementInfo->OnMouseMove(move);
    EXPECT_EQ(platform::GetMouseCursor(), 0);
    EXPECT_FALSE(move.consumed);
    MouseEventArgs left = HeldClick();
    row->labelElementInfo->OnLeftClick(left);
    MouseEventArgs right = widgettest::Click(10, 10, MouseEventType::RightRelease);
    row->labelElementInfo->OnRightClick(right);
    EXPECT_FALSE(left.consumed);
    EXPECT_FALSE(right.consumed);
    EXPECT_TRUE(menus.empty());
}

TEST_F(HistogramLinkTest, UncheckingRemoveCheckboxRemovesItsRowFromInsideItsHandler) {
    // The selection is put on the structure that stays, so the last expectation can show that
    // removing an unselected row leaves the selection alone.
    StatisticsSelection = other;
    ASSERT_TRUE(row->removeCheckbox->IsChecked()) << "it starts checked";
    // Only the box is held, as the mouse thread holds its target: the row
    // goes while the box still dispatches.
    const std::shared_ptr<CheckBox> box = row->removeCheckbox;
    // The weak pointer watches the row without owning it. With the fixture's pointer reset as
    // well, expired() below is true only if the form and its list have let go of the row too.
    const std::weak_ptr<HistogramLink> weakRow = row;
    row.reset();
    MouseEventArgs click = widgettest::Click(0, 0);
    box->OnLeftClick(click);
    EXPECT_TRUE(click.consumed);
    EXPECT_TRUE(weakRow.expired());
    EXPECT_EQ(RecordStructures(), std::vector<Element*>{other});
    EXPECT_EQ(RowStructures(), std::vector<Element*>{other});
    EXPECT_EQ(StatisticsSelection.load(), other) << "another structure was selected";
}

}  // namespace
