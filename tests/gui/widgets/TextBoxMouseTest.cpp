// Clicks and drags on a text box inside a form, as the root delivers them on
// the mouse input thread, against the font's metrics: where the caret and
// the anchor land, the focus, the click signal, Shift+click, and a disabled
// box.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "gui/root/MouseInput.h"
#include "gui/support/RecordingDocument.h"
#include "gui/support/TextBoxFixture.h"
#include "platform/input/Cursors.h"

using namespace textboxtest;
namespace mm = MouseMessage;

namespace {

// Puts the box into a form and the form into a document, and sends mouse messages through the real
// queue and input thread. That thread runs only inside Send, so the tests can read the box between
// calls without a lock.
class TextBoxMouse : public TextBoxFixture {
protected:
    // The form's and the box's offsets add up: the box's corner is at (120, 60) in the window.
    static constexpr int kFormLeft = 100, kFormTop = 50, kBoxLeft = 20, kBoxTop = 10;

    void SetUp() override {
        TextBoxFixture::SetUp();
        // The thread is stopped before the tree is built, so it cannot handle a message while the
        // controls are still being put together.
        MouseInputThread::StopAndJoin();
        // Clears the last event of an earlier test, so that the first message here is not compared
        // with it.
        TheMouseInput().previous = MouseEventArgs();
        doc->SetBounds(0, 0, 1000, 800);
        SetLockedDocument(doc);
        form->AddToParent(doc);
        box = Make(true);  // at (kBoxLeft, kBoxTop) in the form
        box->SetBounds(kBoxTop, kBoxLeft, 300, 4 * LineHeight());
        box->SetText("first\nsecond");
        box->AddToParent(form);
        box->click.connect([this](std::shared_ptr<TextBox>, String text) {
            // The handler runs on the input thread while the lists belong to the test's thread, so
            // both sides take the lock.
            std::lock_guard hold(lock);
            clicks.push_back(text);
            clickThreads.push_back(std::this_thread::get_id());
        });
    }
    void TearDown() override {
        // Comes first because the click handler uses members of this fixture and must not run
        // while they are being taken down.
        MouseInputThread::StopAndJoin();
        doc->ClearChildren();
        TextBoxFixture::TearDown();
    }

    // The window pixel of column `column` of line `line`, halfway down the
    // line: the GUI runs at 100 %, so pixels are GUI units.
    int X(int line, int column) const {
        const std::vector<String> lines = box->GetLines();
        const int pen = DefaultFont->GetPrefixWidth(lines[std::size_t(line)], column);
        // The extra pixel puts the click just inside the character that starts at the column, not
        // on the boundary between two.
        return kFormLeft + kBoxLeft + box->leftMargin + pen + 1;
    }
    int Y(int line) const { return kFormTop + kBoxTop + box->topMargin + line * LineHeight() + LineHeight() / 2; }

    // Queues the messages and waits until the input thread has handled them.
    void Send(const std::vector<std::array<int, 4>>& messages) {
        // Worked out before anything is queued, from the count so far, so that messages of earlier
        // calls are not taken for these.
        const std::uint64_t target = TheMouseInput().Processed() + messages.size();
        for (const auto& m : messages)
            HeadControl::QueueMouseMessage(std::uint32_t(m[0]), std::uint32_t(m[1]), mm::Position(m[2], m[3]));
        MouseInputThread::Start();
        ASSERT_TRUE(TheMouseInput().WaitForProcessed(target, 5000));
        // Once the thread has been joined, everything it did to the box is visible to the test.
        MouseInputThread::StopAndJoin();
    }
    void ClickAt(int x, int y) { Send({{int(mm::LeftDown), int(mm::LeftButton), x, y}, {int(mm::LeftUp), 0, x, y}}); }

    std::shared_ptr<guitest::RecordingDocument> doc = std::make_shared<guitest::RecordingDocument>();
    std::shared_ptr<Control> form = std::make_shared<Control>("Form", kFormTop, kFormLeft, 500, 300);
    std::shared_ptr<TextBox> box;
    std::mutex lock;
    std::vector<std::string> clicks;
    std::vector<std::thread::id> clickThreads;
};

}  // namespace

TEST_F(TextBoxMouse, AClickAtTheStartOfTheSecondLinePutsTheCaretAfterTheFirstBreak) {
    ClickAt(X(1, 0), Y(1));
    EXPECT_EQ(box->caret, 6);
    EXPECT_EQ(box->anchor, 6);
    EXPECT_EQ(Control::GetFocused(), box);
    std::lock_guard hold(lock);
    EXPECT_EQ(clicks, std::vector<std::string>{"first\nsecond"});
    ASSERT_EQ(clickThreads.size(), 1u);
    EXPECT_NE(clickThreads[0], std::this_thread::get_id()) << "on the mouse input thread";
    for (const std::string& handler : doc->handlers) EXPECT_NE(handler, "LeftClick") << "the box consumed it";
}

TEST_F(TextBoxMouse, AClickPastALinesEndStopsBeforeItsBreak) {
    // Forty pixels past the end of "first" still gives 5, the position before the break, and not
    // 6, which would be on the next line.
    ClickAt(X(0, 5) + 40, Y(0));
    EXPECT_EQ(box->caret, 5);
    ClickAt(X(1, 6) + 40, Y(1));
    EXPECT_EQ(box->caret, 12) << "the last line has no break: its end is the text's end";
}

TEST_F(TextBoxMouse, ADragSelectsFromItsStartToThePointer) {
    // One message at a time: moves queued together coalesce, and the drag
    // begins where its first event is.
    Send({{int(mm::LeftDown), int(mm::LeftButton), X(0, 1), Y(0)}});
    // One pixel is enough to start the drag while the pointer is still at column 1, which fixes
    // the anchor there.
    Send({{int(mm::Move), int(mm::LeftButton), X(0, 1) + 1, Y(0)}});
    Send({{int(mm::Move), int(mm::LeftButton), X(1, 2), Y(1)}});
    EXPECT_EQ(box->anchor, 1);
    // The second line starts at 6, so its column 2 is position 8.
    EXPECT_EQ(box->caret, 6 + 2);
    Send({{int(mm::Move), int(mm::LeftButton), X(1, 4), Y(1)}});
    Send({{int(mm::LeftUp), 0, X(1, 4), Y(1)}});
    EXPECT_EQ(box->anchor, 1) << "where the drag began";
    EXPECT_EQ(box->caret, 6 + 4) << "under the pointer";
    EXPECT_EQ(box->GetSelectedText(), "irst\nseco");
    EXPECT_EQ(Control::GetFocused(), box);
}

TEST_F(TextBoxMouse, ShiftClickMovesOnlyTheCaret) {
    ClickAt(X(0, 2), Y(0));
    // Pressed only after the first click, which set both caret and anchor to 2. The second click
    // moves the caret to 6 + 3 = 9 and leaves the anchor.
    Hold(platform::VK_SHIFT, true);
    ClickAt(X(1, 3), Y(1));
    EXPECT_EQ(box->anchor, 2);
    EXPECT_EQ(box->caret, 9);
    EXPECT_EQ(box->GetSelectedText(), "rst\nsec");
}

TEST_F(TextBoxMouse, ADisabledBoxIgnoresClicksAndLosesTheFocusAtTheNextUpdate) {
    // SetText left the caret at the end, so it is set to 0 to give the later checks a known value.
    box->caret = 0;
    box->anchor = 0;
    box->Disable();
    ClickAt(X(1, 3), Y(1));
    EXPECT_EQ(box->caret, 0);
    EXPECT_NE(Control::GetFocused(), box);
    {
        std::lock_guard hold(lock);
        EXPECT_TRUE(clicks.empty());
    }
    // Called directly too: the box itself refuses.
    MouseEventArgs e = widgettest::Click(kBoxLeft + 30, kBoxTop + 5);
    // The point is given in the form's coordinates, hence the box's own offset in it.
    box->OnLeftClick(e);
    EXPECT_FALSE(e.consumed);
    EXPECT_EQ(box->caret, 0);

    // A disabled box can still be given the focus by a direct call; it is the next Update that
    // takes it away.
    box->Focus();
    ASSERT_EQ(Control::GetFocused(), box);
    doc->Update();
    EXPECT_EQ(Control::GetFocused(), nullptr);

    const auto other = std::make_shared<Control>("Other", 0, 0, 10, 10);
    // Update drops the focus only if the disabled box itself holds it, so it must not clear this
    // one.
    Control::SetFocused(other);
    doc->Update();
    EXPECT_EQ(Control::GetFocused(), other) << "another control's focus stays";
}

TEST_F(TextBoxMouse, TheCursorIsTheIBeamOverAnEnabledBox) {
    MouseEventArgs over(kBoxLeft + 5, kBoxTop + 5, 0);
    box->OnMouseMove(over);
    EXPECT_EQ(platform::GetMouseCursor(), 1);
    EXPECT_TRUE(over.consumed);
    box->Disable();
    MouseEventArgs disabled(kBoxLeft + 5, kBoxTop + 5, 0);
    // The disabled box sets the cursor back to 0 but leaves the event unconsumed, so that others
    // can still handle it.
    box->OnMouseMove(disabled);
    EXPECT_EQ(platform::GetMouseCursor(), 0);
    EXPECT_FALSE(disabled.consumed);
}
