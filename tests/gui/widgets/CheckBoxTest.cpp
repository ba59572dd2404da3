// Check boxes and toggle buttons at tree level: the bound variable and its
// inversion, the order and values of the signals, Check and Uncheck, the
// radio group over weak members, sizes, and the right click.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/ToggleButtons.h"

using widgettest::Click;

namespace {

// Drives check boxes, toggle buttons and radio groups through their handlers, without drawing or
// an input thread. Most tests bind a local bool, pass an event from Click to a handler, and then
// compare the bool, the shown state and the recorded signals. The bool and the shown state are
// kept apart throughout, because an inverted box shows the opposite of its variable.
class CheckBoxTest : public widgettest::WidgetFixture {
protected:
    void TearDown() override {
        // The open menu is static state of Menu, and the right click test leaves one open; it
        // would otherwise reach into the next test.
        Menu::CloseOpenMenu();
        WidgetFixture::TearDown();
    }
    // Records every signal of the box as "name(value)".
    void Record(const std::shared_ptr<CheckBox>& box) {
        // The slots capture the fixture, which outlives the boxes that the tests hold as locals.
        box->changed.connect([this](std::shared_ptr<CheckBox>, bool v) { Fired("changed", v); });
        box->checked.connect([this](std::shared_ptr<CheckBox>, bool v) { Fired("checked", v); });
        box->unchecked.connect([this](std::shared_ptr<CheckBox>, bool v) { Fired("unchecked", v); });
    }
    void Fired(const char* signal, bool value) {
        fired.push_back(std::string(signal) + (value ? "(true)" : "(false)"));
    }

    // In firing order across all recorded boxes; a test clears it before checking that a later
    // step is silent.
    std::vector<std::string> fired;
};

}  // namespace

TEST_F(CheckBoxTest, AnInvertedBoxOnTrueShowsUncheckedAndAClickChecksItWithTheSignalsInOrder) {
    // Shown is the variable flipped by the inversion: true shows unchecked. The click turns the
    // variable false, so the box shows checked, "unchecked" fires for the variable and its value
    // is true for the box.
    bool variable = true;
    const auto box = std::make_shared<CheckBox>("Box", 0, 0, &variable, true);
    Record(box);
    EXPECT_FALSE(box->IsChecked());
    MouseEventArgs e = Click(5, 5);
    box->OnLeftClick(e);
    EXPECT_FALSE(variable);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(e.consumed);
    EXPECT_EQ(fired, (std::vector<std::string>{"changed(true)", "unchecked(true)"}))
        << "named by the variable, carrying the shown state";

    // A fresh event is needed, since the first one is consumed now and a box ignores consumed
    // clicks.
    MouseEventArgs again = Click(5, 5);
    box->OnLeftClick(again);
    EXPECT_TRUE(variable);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(fired.back(), "checked(false)");
}

struct IgnoredCase {
    const char* what;
    bool disabled;
    bool consumed;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << c.what; }

// Each case gets a fixture of its own, so the recorded signals start empty.
class IgnoredClicks : public CheckBoxTest, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredClicks, LeaveTheVariableAndFireNothing) {
    bool variable = false;
    const auto box = std::make_shared<CheckBox>("Box", 0, 0, &variable);
    Record(box);
    // Each case sets just one of the two conditions, so each is shown to be enough by itself.
    if (GetParam().disabled) box->Disable();
    MouseEventArgs e = Click(5, 5);
    e.consumed = GetParam().consumed;
    box->OnLeftClick(e);
    EXPECT_FALSE(variable);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(e.consumed, GetParam().consumed) << "a disabled box leaves the click to others";
}

// The last argument turns a case into its test name; GoogleTest wants such names unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Clicks, IgnoredClicks,
                         ::testing::Values(IgnoredCase{"disabled", true, false}, IgnoredCase{"consumed", false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(CheckBoxTest, CheckOnAnInvertedBoxSetsTheVariableAndLeavesItShownUnchecked) {
    bool variable = false;
    const auto box = std::make_shared<CheckBox>("Box", 0, 0, &variable, true);
    Record(box);
    // Check works on the variable, not on the shown state, and its argument says whether signals
    // fire. On this inverted box the variable becomes true while both signals carry false, the
    // state shown.
    box->Check(true);
    EXPECT_TRUE(variable);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(fired, (std::vector<std::string>{"changed(false)", "checked(false)"}));
    // Drops the two signals of Check(true), so that the emptiness below covers just the silent
    // calls.
    fired.clear();
    box->Uncheck();
    EXPECT_FALSE(variable);
    box->Check(false);
    EXPECT_TRUE(variable);
    EXPECT_TRUE(fired.empty()) << "Uncheck and a silent Check fire nothing";
    // The value is again the variable's: false clears it although the inverted box then shows
    // checked.
    SetCheckBoxSilently(box, false);
    EXPECT_FALSE(variable);
    SetCheckBoxSilently(box, true);
    EXPECT_TRUE(variable);
    EXPECT_TRUE(fired.empty());
}

TEST_F(CheckBoxTest, WithoutAVariableTheBoxKeepsItsOwnStateAndBindingNoneClearsTheInversion) {
    // With no variable the inversion asked for is dropped; if it were kept, the box's own false
    // would show as checked.
    const auto box = std::make_shared<CheckBox>("Box", 0, 0, nullptr, true);
    EXPECT_FALSE(box->IsChecked()) << "no variable: not inverted";
    MouseEventArgs e = Click(5, 5);
    box->OnLeftClick(e);
    EXPECT_TRUE(box->IsChecked());
    bool variable = false;
    box->Bind(&variable, false);
    // The box's own state is still true from the click, so false can only come from the variable.
    EXPECT_FALSE(box->IsChecked()) << "the bound variable now";
    variable = true;
    EXPECT_TRUE(box->IsChecked()) << "read at every ask, so a change elsewhere shows";
}

TEST_F(CheckBoxTest, BoxesArePictureSizedOrTwelveSquareWithABorderAndLayoutsOnlyMoveThem) {
    const auto picture = std::make_shared<CheckBox>("Box", 0, 0);
    EXPECT_EQ(picture->width, LineHeight() + 4);
    EXPECT_EQ(picture->height, LineHeight() + 4);
    EXPECT_FALSE(picture->drawBorder);
    const auto cross = std::make_shared<CheckBox>("Box", 0, 0, nullptr, false, false);
    EXPECT_EQ(cross->width, 12);
    EXPECT_EQ(cross->height, 12);
    EXPECT_TRUE(cross->drawBorder);
    // 100 by 100 is offered, but only top 7 and left 9 are taken.
    cross->SetBounds(7, 9, 100, 100);
    EXPECT_EQ(cross->top, 7);
    EXPECT_EQ(cross->left, 9);
    EXPECT_EQ(cross->width, 12);

    const auto toggle = std::make_shared<ToggleButton>("Toggle", 0, 0, String("Clip"));
    EXPECT_EQ(toggle->width, 4 * LineHeight());
    EXPECT_EQ(toggle->height, LineHeight());
    const auto pictureToggle =
        std::make_shared<PictureToggleButton>("P", 0, 0, 0, 0, CheckBox::UncheckedPicture, CheckBox::CheckedPicture,
                                              String("Clip"));
    // 32 is the picture's side; a caption adds one line and 6 pixels below it, as with
    // PictureButton.
    EXPECT_EQ(pictureToggle->height, 32 + LineHeight() + 6);
    EXPECT_EQ(pictureToggle->width, std::max(32, TextWidth("Clip") + 4));
    EXPECT_EQ(pictureToggle->placement, CaptionPlacement::PlaceCentreX | CaptionPlacement::PlaceBottom);
}

TEST_F(CheckBoxTest, ARightClickShowsTheContextMenuAndIsConsumedEitherWay) {
    const auto box = std::make_shared<CheckBox>("Box", 0, 0);
    MouseEventArgs withoutMenu = Click(5, 5, MouseEventType::RightRelease);
    box->OnRightClick(withoutMenu);
    // A plain Button leaves this event unconsumed; a check box takes it even with nothing to show.
    EXPECT_TRUE(withoutMenu.consumed);
    EXPECT_FALSE(Menu::IsOpen());
    box->contextMenu = std::make_shared<Menu>();
    MouseEventArgs e = Click(5, 5, MouseEventType::RightRelease);
    box->OnRightClick(e);
    EXPECT_TRUE(e.consumed);
    EXPECT_EQ(Menu::GetOpenMenu(), box->contextMenu);
}

TEST_F(CheckBoxTest, TheReleaseThatEndsADragOverTheBoxIsAClick) {
    bool variable = false;
    const auto box = std::make_shared<CheckBox>("Box", 0, 0, &variable);
    MouseEventArgs held = Click(5, 5, MouseEventType::LeftDrag);
    // With leftButton set the drag is still going on, and the box waits.
    held.leftButton = true;
    box->OnLeftDrag(held);
    EXPECT_FALSE(variable);
    MouseEventArgs release = Click(5, 5);
    // Goes to the drag handler, not the click handler: the button no longer being down is what
    // makes it a click.
    box->OnLeftDrag(release);
    EXPECT_TRUE(variable);
}

TEST_F(CheckBoxTest, InAGroupAClickChecksOneAndSilentlyUnchecksTheRest) {
    const auto group = std::make_shared<CheckBoxGroup>();
    bool a = false, b = true, c = false;
    const auto boxA = std::make_shared<CheckBox>("A", 0, 0, &a);
    const auto boxB = std::make_shared<CheckBox>("B", 0, 0, &b);
    const auto boxC = std::make_shared<CheckBox>("C", 0, 0, &c);
    // A null box is ignored, which the count of 3 below confirms.
    group->Add(nullptr);
    for (const auto& box : {boxA, boxB, boxC}) group->Add(box);
    // Only B is recorded, because B is the box that the group has to uncheck without a signal.
    Record(boxB);
    EXPECT_EQ(group->GetBoxes().size(), 3u);
    // The group finds the checked member from the boxes' state, so B counts although it was
    // checked before it joined.
    EXPECT_EQ(group->GetChecked(), boxB);

    MouseEventArgs click = Click(5, 5);
    boxC->OnLeftClick(click);
    EXPECT_EQ(std::vector<bool>({a, b, c}), std::vector<bool>({false, false, true}));
    EXPECT_TRUE(fired.empty()) << "the others are unchecked without their signals";
    EXPECT_EQ(group->GetChecked(), boxC);

    MouseEventArgs again = Click(5, 5);
    // The group does not insist on a choice: this click unchecks C like any lone box, and nothing
    // takes its place.
    boxC->OnLeftClick(again);
    EXPECT_EQ(std::vector<bool>({a, b, c}), std::vector<bool>({false, false, false}));
    EXPECT_EQ(group->GetChecked(), nullptr) << "clicking the checked box leaves none checked";
}

TEST_F(CheckBoxTest, AGroupSkipsDestroyedMembersAndItsConnectionsEndWithIt) {
    auto group = std::make_shared<CheckBoxGroup>();
    // Two members start checked, and adding them does not settle that. A comes first, so
    // GetChecked can reach C only once A is gone.
    bool a = true, b = false, c = true;
    auto boxA = std::make_shared<CheckBox>("A", 0, 0, &a);
    const auto boxB = std::make_shared<CheckBox>("B", 0, 0, &b);
    const auto boxC = std::make_shared<CheckBox>("C", 0, 0, &c);
    // The braced list holds copies of the pointers, but they end with the loop, so the reset below
    // really destroys A.
    for (const auto& box : {boxA, boxB, boxC}) group->Add(box);
    boxA.reset();
    EXPECT_EQ(group->GetChecked(), boxC) << "the destroyed first member is skipped";
    MouseEventArgs click = Click(5, 5);
    boxB->OnLeftClick(click);
    EXPECT_FALSE(c);
    EXPECT_TRUE(b);

    // The boxes do not keep the group alive, so this destroys it.
    group.reset();
    MouseEventArgs other = Click(5, 5);
    boxC->OnLeftClick(other);
    EXPECT_TRUE(c);
    EXPECT_TRUE(b) << "without the group no radio behaviour remains";
    // Nothing was recorded on C, so the group's slot was the only one that could be counted here.
    EXPECT_EQ(boxC->checked.num_slots(), 0u) << "the tracked connection ended with the group";
}
