// Buttons: sizing by caption, layouts that move but never size, clicks and
// drags, the picture buttons' sizes and DragButton's signals.
#include <gtest/gtest.h>

#include <string>

#include "gui/controls/TreeState.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/PictureButtons.h"

using widgettest::Click;

namespace {

// Checks buttons by building them directly and calling their mouse handlers with events from
// Click, then reading the event's consumed flag, the signals received and the measured size. The
// expected sizes derive from LineHeight and TextWidth, so they follow the font instead of fixed
// pixel counts. LettersFitting finds the caption length at which the width rule switches, and the
// sizing tests stand on either side of it.
class ButtonTest : public widgettest::WidgetFixture {
protected:
    // A caption of n letters; Mono's letters share one advance.
    static std::string Letters(int n) { return std::string(std::size_t(n), 'W'); }
    // The longest caption that still fits a 4h button, and the shortest
    // that widens it.
    int LettersFitting() const {
        // Integer division rounds the limit down: at a line height of 15 it is 52, so with letters
        // 8 wide the result is 6 (48 fits, 56 does not). The loop ends because each added letter
        // widens the text.
        int n = 0;
        while (TextWidth(Letters(n + 1).c_str()) <= 7 * LineHeight() / 2) ++n;
        return n;
    }
};

}  // namespace

TEST_F(ButtonTest, AShortCaptionKeepsFourLinesWidthAndALongOneWidensToCaptionPlusALine) {
    const int h = LineHeight();
    const auto shortOne = std::make_shared<Button>("Short", 0, 0, String("OK"));
    EXPECT_EQ(shortOne->GetWidth(), 4 * h);
    EXPECT_EQ(shortOne->GetHeight(), h);

    // n letters are the last length that fits and n + 1 the first that does not, so the two
    // buttons pin the limit from both sides.
    const int n = LettersFitting();
    const auto fitting = std::make_shared<Button>("Fits", 0, 0, String(Letters(n)));
    EXPECT_EQ(fitting->GetWidth(), 4 * h) << "a caption up to 3.5 h fits";
    const std::string longCaption = Letters(n + 1);
    const auto longOne = std::make_shared<Button>("Long", 0, 0, String(longCaption));
    // The caption is already wider than 3.5 h here, so the button jumps from 4 h to more than 4.5
    // h; no width in between occurs.
    EXPECT_EQ(longOne->GetWidth(), TextWidth(longCaption.c_str()) + h);
}

TEST_F(ButtonTest, AShorterCaptionNeverNarrowsAButton) {
    // Four letters past the limit make the button wider than 4 h from the start; otherwise "OK"
    // would give the same width anyway and the test would prove nothing.
    const auto button = std::make_shared<Button>("B", 0, 0, String(Letters(LettersFitting() + 4)));
    const int wide = button->GetWidth();
    button->SetText(String("OK"));
    EXPECT_EQ(button->GetWidth(), wide);
    EXPECT_EQ(button->GetText(), "OK");
}

TEST_F(ButtonTest, ALayoutMovesAButtonButLeavesItsSize) {
    const auto button = std::make_shared<Button>("B", 1, 2, String("OK"));
    const int w = button->GetWidth(), h = button->GetHeight();
    // The order is top, left, width, height, as in the constructor. The size differs from the
    // button's own in both directions, so a layout that did resize would show.
    button->SetBounds(30, 40, 500, 300);
    EXPECT_EQ(button->GetTop(), 30);
    EXPECT_EQ(button->GetLeft(), 40);
    EXPECT_EQ(button->GetWidth(), w);
    EXPECT_EQ(button->GetHeight(), h);
}

TEST_F(ButtonTest, AClickWithoutSlotIsConsumedAndClearsTheFocus) {
    const auto button = std::make_shared<Button>("B", 0, 0, String("OK"));
    const auto other = std::make_shared<Control>("Focused", 0, 0, 10, 10);
    // Something else has to hold the focus first, so that the null read below is the click's doing
    // and not the starting state.
    Control::SetFocused(other);
    MouseEventArgs e = Click(5, 5);
    button->OnLeftClick(e);
    EXPECT_TRUE(e.consumed);
    EXPECT_EQ(Control::GetFocused(), nullptr);
}

TEST_F(ButtonTest, AClickFiresTheButtonItselfButNotWhenDisabledOrConsumed) {
    const auto button = std::make_shared<Button>("B", 0, 0, String("OK"));
    std::vector<std::shared_ptr<Button>> received;
    // The signal hands over the button as a shared pointer, which lets one slot serve several
    // buttons and tell them apart.
    button->click.connect([&](std::shared_ptr<Button> b) { received.push_back(b); });
    MouseEventArgs e = Click(5, 5);
    button->OnLeftClick(e);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], button);

    MouseEventArgs consumed = Click(5, 5);
    consumed.consumed = true;
    // This runs while the button is still enabled, so only the consumed flag can stop it. The next
    // click has a fresh event, so only Disable can.
    button->OnLeftClick(consumed);
    button->Disable();
    MouseEventArgs onDisabled = Click(5, 5);
    button->OnLeftClick(onDisabled);
    // A disabled button passes the click on, unlike the enabled one without a slot, which consumes
    // it.
    EXPECT_FALSE(onDisabled.consumed);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(ButtonTest, ADragClicksOnlyWhenItEndsWithTheButtonReleased) {
    const auto button = std::make_shared<Button>("B", 0, 0, String("OK"));
    int fired = 0;
    button->click.connect([&](std::shared_ptr<Button>) { ++fired; });
    // A drag event with leftButton set means the button is still down. The second event leaves the
    // flag unset, which marks the end of the drag and fires the click.
    MouseEventArgs held = Click(5, 5, MouseEventType::LeftDrag);
    held.leftButton = true;
    button->OnLeftDrag(held);
    EXPECT_EQ(fired, 0);
    MouseEventArgs released = Click(5, 5, MouseEventType::LeftDrag);
    button->OnLeftDrag(released);
    EXPECT_EQ(fired, 1);
}

TEST_F(ButtonTest, ARightClickWithoutContextMenuIsNotConsumed) {
    const auto button = std::make_shared<Button>("B", 0, 0, String("OK"));
    MouseEventArgs e = Click(5, 5, MouseEventType::RightRelease);
    button->OnRightClick(e);
    // Check boxes differ here: they consume a right click even without a menu.
    EXPECT_FALSE(e.consumed);
}

TEST_F(ButtonTest, APictureButtonWithCaptionAndHeightZeroIsPicturePlusALinePlusSix) {
    // Width and height 0 ask for the size to be worked out from the picture and the caption.
    const auto button = std::make_shared<PictureButton>("P", 0, 0, 0, 0, 119, 119, String("Caption"));
    EXPECT_EQ(button->GetHeight(), button->normal->GetHeight() + LineHeight() + 6);
    // The wider of the two decides: a caption 50 wide over a picture 32 wide gives 54, a caption
    // 20 wide gives 32.
    EXPECT_EQ(button->GetWidth(), std::max(TextWidth("Caption") + 4, button->normal->GetWidth()));
    EXPECT_TRUE(button->hasCaption);
    EXPECT_EQ(int(button->placement), Button::PlaceCentreX | Button::PlaceBottom);

    // An empty caption adds neither the text line nor the 6 pixels, so the picture's size remains
    // exactly.
    const auto bare = std::make_shared<PictureButton>("Q", 0, 0, 0, 0, 119, 119, String());
    EXPECT_EQ(bare->GetHeight(), bare->normal->GetHeight());
    EXPECT_EQ(bare->GetWidth(), bare->normal->GetWidth());
    EXPECT_FALSE(bare->hasCaption);
}

TEST_F(ButtonTest, ArrowButtonsTakeTheirPicturesSizeWhereNoneIsGiven) {
    const auto left = std::make_shared<LeftButton>("L", 0, 0);
    EXPECT_EQ(left->GetWidth(), 16);
    EXPECT_EQ(left->GetHeight(), 16);
    // Each dimension falls back by itself: the given width of 40 stays, while the height of 0
    // becomes the picture's 16.
    const auto up = std::make_shared<UpButton>("U", 0, 0, 40, 0);
    EXPECT_EQ(up->GetWidth(), 40);
    EXPECT_EQ(up->GetHeight(), 16);
    EXPECT_EQ(up->GetText(), "");
}

TEST_F(ButtonTest, ADragButtonReportsClicksAndDragsWithTheEventOnlyWhileUnderTheMouse) {
    const auto handle = std::make_shared<DragButton>("Handle", 0, 0, 16, 16, 119, 119);
    std::vector<std::string> fired;
    // The handle is captured by reference; a captured shared pointer would make the button own
    // itself through its own signal and never be freed.
    handle->leftClick.connect([&](std::shared_ptr<DragButton> b, MouseEventArgs& e) {
        EXPECT_EQ(b, handle);
        fired.push_back("left " + std::to_string(int(e.x)));
    });
    handle->rightClick.connect([&](std::shared_ptr<DragButton>, MouseEventArgs&) { fired.push_back("right"); });
    handle->drag.connect([&](std::shared_ptr<DragButton>, MouseEventArgs& e) {
        fired.push_back("drag " + std::to_string(int(e.dx)));
    });

    // The point lies inside the 16 by 16 handle, so it is the mouse-over state and not the
    // position that decides.
    MouseEventArgs away = Click(3, 3);
    handle->OnLeftClick(away);
    EXPECT_FALSE(away.consumed) << "not under the mouse";

    Control::SetMouseOver(handle);
    MouseEventArgs left = Click(3, 3);
    handle->OnLeftClick(left);
    MouseEventArgs right = Click(3, 3, MouseEventType::RightRelease);
    handle->OnRightClick(right);
    MouseEventArgs drag = Click(3, 3, MouseEventType::LeftDrag);
    drag.leftButton = true;
    drag.dx = 7;
    handle->OnLeftDrag(drag);
    EXPECT_TRUE(left.consumed && right.consumed && drag.consumed);
    // The first click would have added a second "left 3" at the front, so this list also shows
    // that it fired nothing.
    EXPECT_EQ(fired, (std::vector<std::string>{"left 3", "right", "drag 7"}));
}
