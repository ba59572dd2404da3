// The drop-down box across threads: real mouse messages through the input
// thread pick an entry by press, drag and release; and a programmatic
// selection whose slot re-lays out while the main thread draws the box
// finishes instead of deadlocking.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "gui/root/MouseInput.h"
#include "gui/support/RecordingDocument.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/DropDownBox.h"

namespace mm = MouseMessage;

namespace {

class DropDownInputThread : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        MouseInputThread::StopAndJoin();
        TheMouseInput().previous = MouseEventArgs();
        doc->SetBounds(0, 0, 1000, 800);
        SetLockedDocument(doc);
    }
    void TearDown() override {
        MouseInputThread::StopAndJoin();
        doc->ClearChildren();
        WidgetFixture::TearDown();
    }
    // Queues the messages and waits until the input thread has handled them.
    void Send(std::initializer_list<std::pair<std::uint32_t, std::pair<int, int>>> messages) {
        const std::uint64_t target = TheMouseInput().Processed() + messages.size();
        for (const auto& [message, at] : messages) {
            const std::uint32_t buttons = message == mm::LeftDown || message == mm::Move ? HeldButtons(message) : 0;
            HeadControl::QueueMouseMessage(message, buttons, mm::Position(at.first, at.second));
        }
        MouseInputThread::Start();
        ASSERT_TRUE(TheMouseInput().WaitForProcessed(target, 5000));
        MouseInputThread::StopAndJoin();
    }
    std::uint32_t HeldButtons(std::uint32_t message) {
        if (message == mm::LeftDown) held_ = true;
        return held_ ? mm::LeftButton : 0;
    }
    void Released() { held_ = false; }

    std::shared_ptr<guitest::RecordingDocument> doc = std::make_shared<guitest::RecordingDocument>();

private:
    bool held_ = false;
};

}  // namespace

TEST_F(DropDownInputThread, PressOnTheBoxDragToAnEntryAndReleasePicksIt) {
    const auto box = std::make_shared<DropDownBox>("Box", 40, 30, 200);
    for (const char* text : {"Femur", "Tibia", "Fibula"}) box->AddText(text);
    box->OnUpdate();
    doc->AddChild(box);
    std::mutex lock;
    std::vector<std::string> fired;
    std::thread::id firedOn;
    box->selectionChanged.connect([&](std::shared_ptr<DropDownBox>, String value) {
        std::lock_guard hold(lock);
        fired.push_back(value);
        firedOn = std::this_thread::get_id();
    });
    const int line = LineHeight(), onBox = 40 + line / 2;

    // A click opens the list.
    Send({{mm::LeftDown, {50, onBox}}});
    Released();
    Send({{mm::LeftUp, {50, onBox}}});
    ASSERT_TRUE(box->IsExpanded());

    // Press on the box, drag down to the third row, release there.
    const int onFibula = 40 + 3 * line + line / 2;
    Send({{mm::LeftDown, {50, onBox}}, {mm::Move, {52, onBox + line}}, {mm::Move, {55, onFibula}}});
    Released();
    Send({{mm::LeftUp, {55, onFibula}}});

    EXPECT_FALSE(box->IsExpanded());
    EXPECT_EQ(box->GetSelectedValue(), "Fibula");
    std::lock_guard hold(lock);
    EXPECT_EQ(fired, (std::vector<std::string>{"Fibula"}));
    EXPECT_NE(firedOn, std::this_thread::get_id()) << "fired on the input thread";
    for (const std::string& handler : doc->handlers) EXPECT_NE(handler, "LeftClick") << "the box keeps its clicks";
}

namespace {

// Sets a flag when drawn: the main thread then holds DrawLock for the
// children of its parent.
class DrawMarker : public Control {
public:
    DrawMarker() : Control("Marker", 0, 0, 4, 4) {}
    void OnDraw() override {
        std::lock_guard hold(lock);
        drawing = true;
        changed.notify_all();
    }
    bool WaitUntilDrawn() {
        std::unique_lock hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(10), [this] { return drawing; });
    }

    std::mutex lock;
    std::condition_variable changed;
    bool drawing = false;
};

// Ends the test program when a wait stays stuck: a deadlock would otherwise
// hang it until CTest's timeout.
class Watchdog {
public:
    explicit Watchdog(const char* what) : thread_([this, what] {
        std::unique_lock hold(lock_);
        if (!changed_.wait_for(hold, std::chrono::seconds(30), [this] { return done_; })) {
            std::fprintf(stderr, "Stuck: %s\n", what);
            std::abort();
        }
    }) {}
    ~Watchdog() {
        {
            std::lock_guard hold(lock_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread thread_;
};

class DropDownDrawLock : public widgettest::WidgetFixture {};

}  // namespace

TEST_F(DropDownDrawLock, ASlotThatRelaysOutWhileTheMainThreadDrawsTheBoxFinishes) {
    const auto marker = std::make_shared<DrawMarker>();
    const auto box = std::make_shared<DropDownBox>("Box", 40, 30, 200);
    box->AddText("Femur");
    box->AddText("Tibia");
    // Drawn back to front (the last child first): the marker, then the box,
    // all under the root's DrawLock.
    root->AddChild(box);
    root->AddChild(marker);

    std::atomic<bool> inSlot{false}, relaidOut{false};
    box->selectionChanged.connect([&](std::shared_ptr<DropDownBox>, String) {
        inSlot = true;
        // Wait until the main thread holds DrawLock and is on its way to the
        // box, then re-lay out the root, which takes DrawLock.
        EXPECT_TRUE(marker->WaitUntilDrawn());
        root->Relayout();
        relaidOut = true;
    });

    Watchdog watchdog("selection slot relaying out while the box is drawn");
    std::thread selector([&] { box->SelectValue("Tibia", true); });
    while (!inSlot) std::this_thread::yield();
    root->DrawGui();
    selector.join();
    EXPECT_TRUE(relaidOut);
    EXPECT_EQ(box->GetSelectedValue(), "Tibia");
}
