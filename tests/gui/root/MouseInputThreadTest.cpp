// Raw messages through the real mouse input thread: queued while the thread
// is stopped, then handled by it while the test waits on the count of
// handled messages. Checks which events the document receives: moves in a
// row coalesce, double clicks, the synthetic move after releases and wheel
// steps, the buttons as they were when the message was made, passive stereo
// and a zero cell, no document, and the thread the handlers run on.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/root/MouseInput.h"
#include "gui/support/RecordingControl.h"
#include "gui/support/RecordingDocument.h"
#include "gui/support/TranslatedMouse.h"

using guitest::Make;
namespace mm = MouseMessage;

namespace {

// Records every event as the document receives it (window pixels), the
// thread it arrives on, and what AfterMouseEvent sees.
class EventLogDocument : public guitest::RecordingDocument {
public:
    // Runs on the input thread while the test thread may be looking, hence the lock. Both vectors
    // grow together, so the same index means the same event. It leaves the consumed flag alone and
    // so does not influence delivery.
    void PreviewMouseEvent(MouseEventArgs& e) override {
        std::lock_guard hold(lock);
        events.push_back(e);
        threads.push_back(std::this_thread::get_id());
    }
    // Kept apart from the preview log because consumed is known only after the controls have had
    // the event.
    void AfterMouseEvent(MouseEventArgs& e) override {
        std::lock_guard hold(lock);
        afterConsumed.push_back(e.consumed);
    }

    std::mutex lock;
    std::vector<MouseEventArgs> events;
    std::vector<std::thread::id> threads;
    std::vector<bool> afterConsumed;
};

// Takes every left click.
class Consuming : public guitest::RecordingControl {
public:
    using RecordingControl::RecordingControl;
    // Notes the thread for the test to compare, then takes the click.
    void OnLeftClick(MouseEventArgs& e) override {
        handlerThread = std::this_thread::get_id();
        e.consumed = true;
    }
    std::thread::id handlerThread;
};

// Keeps the input thread stopped while a test fills the queue, then starts it and waits for the
// count of handled messages. This makes the outcome independent of timing: the thread finds all
// the messages waiting, so moves in a row coalesce the same way on each run.
class MouseInputThreadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The thread is stopped before the shared state is changed. The earlier event is then
        // reset, since the first message is compared with it: a test starts from position (0, 0)
        // with no button held.
        MouseInputThread::StopAndJoin();
        TheMouseInput().previous = MouseEventArgs();
        savedScale_ = GL::GuiScalePercent;
        GL::GuiScalePercent = 100;
        GL::GridColumns = 1;
        GL::ResizeWindow(1000, 800);
        SetLockedDocument(doc);
    }

    void TearDown() override {
        // Stops the thread first, so it is not delivering events while the document and the
        // control under the mouse are cleared.
        MouseInputThread::StopAndJoin();
        SetLockedDocument(nullptr);
        Control::SetMouseOver(nullptr);
        GL::GridColumns = 1;
        GL::GuiScalePercent = savedScale_;
        GL::ResizeWindow(1000, 800);
    }

    struct Message {
        std::uint32_t message;
        std::uint32_t wParam;
        int x, y;
    };

    // Queues the messages at once, lets the thread handle them all and
    // stops it again.
    void Run(std::initializer_list<Message> messages) {
        // Processed is a running total over all tests, so the target is relative and is read
        // before anything is queued. Messages that coalesce or are ignored still count, which is
        // why the number of messages fits and the number of events would not.
        const std::uint64_t target = TheMouseInput().Processed() + messages.size();
        for (const Message& m : messages) HeadControl::QueueMouseMessage(m.message, m.wParam, mm::Position(m.x, m.y));
        MouseInputThread::Start();
        ASSERT_TRUE(TheMouseInput().WaitForProcessed(target, 5000)) << "the thread handled every message";
        // Once the thread has been joined nothing writes to the document any more, so the tests
        // can read its events without the lock.
        MouseInputThread::StopAndJoin();
    }

    std::vector<std::int32_t> ReceivedTypes() {
        std::lock_guard hold(doc->lock);
        std::vector<std::int32_t> types;
        for (const MouseEventArgs& e : doc->events) types.push_back(e.type);
        return types;
    }

    std::shared_ptr<EventLogDocument> doc = std::make_shared<EventLogDocument>();

private:
    std::int32_t savedScale_ = 100;
};

using Types = std::vector<std::int32_t>;

}  // namespace

TEST_F(MouseInputThreadFixture, MovesInARowCoalesceIntoTheLast) {
    // One event remains, at the last position. Its dx is 25 - 0 = 25; measured from the second
    // message it would be 5.
    Run({{mm::Move, 0, 10, 10}, {mm::Move, 0, 20, 30}, {mm::Move, 0, 25, 35}});
    ASSERT_EQ(ReceivedTypes(), (Types{1}));
    EXPECT_EQ(doc->events[0].x, 25);
    EXPECT_EQ(doc->events[0].y, 35);
    EXPECT_EQ(doc->events[0].dx, 25) << "built against the event before the run";
}

TEST_F(MouseInputThreadFixture, MoveBeforeAPressIsKept) {
    Run({{mm::Move, 0, 10, 10}, {mm::LeftDown, mm::LeftButton, 10, 10}});
    // Both events have type 1, as a press is reported as a move. The press is recognised by
    // leftButton together with leftChanged.
    ASSERT_EQ(ReceivedTypes(), (Types{1, 1}));
    EXPECT_FALSE(doc->events[0].leftButton);
    EXPECT_TRUE(doc->events[1].leftButton);
    EXPECT_TRUE(doc->events[1].leftChanged);
}

TEST_F(MouseInputThreadFixture, DoubleClickIsTwoPressesAndReleases) {
    // As the window layer hands a real double click over.
    const std::uint64_t target = TheMouseInput().Processed() +
                                 guitest::QueueTranslated(guitest::DoubleClickEvents(SDL_BUTTON_LEFT, 5, 5));
    // The target already includes the number of messages QueueTranslated reported. The thread was
    // stopped while they were queued, so the total could not move in between.
    MouseInputThread::Start();
    ASSERT_TRUE(TheMouseInput().WaitForProcessed(target, 5000));
    MouseInputThread::StopAndJoin();
    ASSERT_EQ(ReceivedTypes(), (Types{1, 2, 1, 1, 2, 1})) << "press, release, move, press, release, move";
    EXPECT_TRUE(doc->events[3].leftButton && doc->events[3].leftChanged) << "the second press";
}

TEST_F(MouseInputThreadFixture, QuickClickKeepsTheButtonsItWasMadeWith) {
    // Both messages wait in the queue before either is handled; sampling
    // the buttons then would read both as up.
    Run({{mm::RightDown, mm::RightButton, 5, 5}, {mm::RightUp, 0, 5, 5}});
    // Press as a move, right release, then the still move. Without the buttons stored in the
    // messages no release could be seen.
    EXPECT_EQ(ReceivedTypes(), (Types{1, 3, 1}));
    EXPECT_TRUE(doc->events[0].rightButton);
}

TEST_F(MouseInputThreadFixture, ReleaseWhileAnotherButtonIsHeldIsAMove) {
    Run({{mm::RightDown, mm::RightButton, 5, 5},
         {mm::LeftDown, mm::RightButton | mm::LeftButton, 5, 5},
         {mm::LeftUp, mm::RightButton, 5, 5}});
    // Three messages give four events. The left button going up is typed as a move because the
    // right one is held, yet the still move follows it as after any other release here.
    ASSERT_EQ(ReceivedTypes(), (Types{1, 1, 1, 1}));
    EXPECT_TRUE(doc->events[2].leftChanged);
    EXPECT_TRUE(doc->events[2].rightButton);
}

TEST_F(MouseInputThreadFixture, ReleaseEndingADragIsFollowedByAStillMoveKeepingWasDrag) {
    Run({{mm::LeftDown, mm::LeftButton, 30, 40},
         {mm::Move, mm::LeftButton, 50, 40},
         {mm::LeftUp, 0, 55, 45}});
    // The move with the button held starts the drag (5), the button going up gives the release
    // (2), and the still move (1) is added at the same place.
    ASSERT_EQ(ReceivedTypes(), (Types{1, 5, 2, 1}));
    EXPECT_TRUE(doc->events[1].dragStart);
    EXPECT_TRUE(doc->events[2].wasDrag);
    const MouseEventArgs& still = doc->events[3];
    EXPECT_EQ(still.x, 55);
    EXPECT_EQ(still.y, 45);
    EXPECT_EQ(still.dx, 0);
    EXPECT_EQ(still.dy, 0);
    EXPECT_FALSE(still.leftButton || still.rightButton || still.middleButton);
    EXPECT_FALSE(still.leftChanged || still.rightChanged || still.middleChanged);
    // Stays set although the event just before was the release and not a drag.
    EXPECT_TRUE(still.wasDrag);
}

TEST_F(MouseInputThreadFixture, WheelStepsAreOneUpOrDownEachFollowedByAStillMove) {
    Run({{mm::Wheel, mm::WheelParameter(120, 0), 60, 70},
         {mm::Wheel, mm::WheelParameter(-240, 0), 60, 70},
         {mm::Wheel, mm::WheelParameter(0, 0), 61, 70}});
    // The three wheel messages are handled one by one and do not coalesce as moves do. The size of
    // a step is dropped: 120 gives 1 and -240 gives -1, not -2.
    ASSERT_EQ(ReceivedTypes(), (Types{8, 1, 8, 1, 8, 1}));
    EXPECT_EQ(doc->events[0].wheel, 1);
    EXPECT_EQ(doc->events[2].wheel, -1);
    EXPECT_EQ(doc->events[4].wheel, -1) << "a zero step counts as down";
    EXPECT_EQ(doc->events[1].wheel, 0);
    EXPECT_EQ(doc->events[5].x, 61);
    EXPECT_EQ(doc->events[5].dx, 0);
}

TEST_F(MouseInputThreadFixture, PassiveStereoFoldsTheSecondCellOntoTheFirst) {
    GL::GridColumns = 2;
    // The columns must be set before the resize, which derives the cell width: 1000 / 2 = 500.
    GL::ResizeWindow(1000, 800);
    ASSERT_EQ(GL::CellWidth, 500);
    Run({{mm::LeftDown, mm::LeftButton, 510, 20}, {mm::LeftDown, mm::LeftButton, 500, 20}});
    ASSERT_EQ(doc->events.size(), 2u);
    // 510 lies beyond the first cell, so one cell width is taken off: 510 - 500 = 10. A position
    // of exactly 500 is not beyond it and is kept.
    EXPECT_EQ(doc->events[0].x, 10);
    EXPECT_EQ(doc->events[1].x, 500) << "the cell's own edge stays";
}

TEST_F(MouseInputThreadFixture, WindowWithoutACellDoesNotHang) {
    GL::ResizeWindow(3, 800);  // narrower than one multiple of 4
    // With a cell width of 0, taking off the width would not bring x any lower, so the position
    // must come through unfolded, as the 5 below shows.
    ASSERT_EQ(GL::CellWidth, 0);
    Run({{mm::Move, 0, 5, 7}});
    ASSERT_EQ(doc->events.size(), 1u);
    EXPECT_EQ(doc->events[0].x, 5);
}

TEST_F(MouseInputThreadFixture, EventsWithoutADocumentAreDropped) {
    SetLockedDocument(nullptr);
    // Run still expects both messages to be counted, so dropping the events must not hold back the
    // total.
    Run({{mm::LeftDown, mm::LeftButton, 5, 5}, {mm::LeftUp, 0, 5, 5}});
    EXPECT_TRUE(doc->events.empty());
}

TEST_F(MouseInputThreadFixture, OtherMessagesAreCountedAndIgnored) {
    Run({{mm::RightDoubleClick, mm::RightButton, 5, 5}, {600, 0, 5, 5}, {mm::MiddleDoubleClick, 0, 5, 5}});
    EXPECT_TRUE(doc->events.empty());
}

TEST_F(MouseInputThreadFixture, HandlersRunOnTheInputThreadAndAfterMouseEventSeesTheTreeVerdict) {
    auto button = std::make_shared<Consuming>("Button", 0, 0, 100, 100);
    doc->AddChild(button);
    // Does by hand what Run does, because the thread's id has to be read between the start and the
    // join.
    const std::uint64_t target = TheMouseInput().Processed() + 2;
    HeadControl::QueueMouseMessage(mm::LeftDown, mm::LeftButton, mm::Position(20, 20));
    HeadControl::QueueMouseMessage(mm::LeftUp, 0, mm::Position(20, 20));
    MouseInputThread::Start();
    const std::thread::id inputThread = MouseInputThread::Id();
    ASSERT_TRUE(TheMouseInput().WaitForProcessed(target, 5000));
    MouseInputThread::StopAndJoin();

    EXPECT_NE(inputThread, std::this_thread::get_id());
    EXPECT_EQ(button->handlerThread, inputThread);
    for (const std::thread::id& id : doc->threads) EXPECT_EQ(id, inputThread);
    // The press reaches no click handler and stays unconsumed, the release is the click that the
    // button takes, and the still move is a new event that does not inherit the flag.
    EXPECT_EQ(doc->afterConsumed, (std::vector<bool>{false, true, false})) << "press, click, still move";
}

TEST_F(MouseInputThreadFixture, RootStartsAndStopsTheThreadThroughItsHooks) {
    // Set after the fixture's own document was made, so that one did not start the thread; the
    // root made below does.
    HeadControl::SetInputThreadHooks(HeadControl::MouseInputThreadHooks());
    {
        auto root = std::make_shared<EventLogDocument>();
        EXPECT_NE(MouseInputThread::Id(), std::thread::id()) << "running once the root is made";
        // Directs the events to the new root in place of the fixture's document.
        SetLockedDocument(root);
        const std::uint64_t target = TheMouseInput().Processed() + 1;
        HeadControl::QueueMouseMessage(mm::Move, 0, mm::Position(3, 4));
        ASSERT_TRUE(TheMouseInput().WaitForProcessed(target, 5000));
        // The thread is still running here, so the lock is needed. The guard is declared after
        // root and is therefore released before root goes away.
        std::lock_guard hold(root->lock);
        EXPECT_EQ(root->events.size(), 1u);
        SetLockedDocument(nullptr);
    }
    // Cleared so that roots made or destroyed later, the fixture's document included, leave the
    // thread alone.
    HeadControl::SetInputThreadHooks({});
    // The root's end asked the thread to stop; a message queued now stays.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uint64_t before = TheMouseInput().Processed();
    HeadControl::QueueMouseMessage(mm::Move, 0, mm::Position(5, 5));
    // A wait that is expected to time out: with no thread running the count must stay where it
    // was.
    EXPECT_FALSE(TheMouseInput().WaitForProcessed(before + 1, 50));
    // The message was kept in the queue and a new thread handles it. No document is locked by now,
    // so just the count shows it. TearDown stops this thread.
    MouseInputThread::Start();
    EXPECT_TRUE(TheMouseInput().WaitForProcessed(before + 1, 5000)) << "the next thread takes it";
}
