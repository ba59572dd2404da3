#pragma once
// The mouse input thread's state: the queue the window's event handling
// fills, the semaphore counting what waits in it, the last event built, and
// a count of the messages taken, which tests wait on.
//
// Producer: any thread (the main thread's event handling) appends under the
// queue lock and releases the semaphore once per message. Consumer: the
// mouse input thread alone; it takes the lock for one removal or one look
// at the next message, never across a dispatch.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "foundation/threads/Semaphore.h"
#include "gl/window/MouseEventArgs.h"
#include "gui/root/MouseMessages.h"

class MouseInputState {
public:
    void Queue(const QueuedMouseMessage& message);
    // The front message, removed; empty when the queue is empty.
    std::optional<QueuedMouseMessage> TakeFront();
    // The next message, left in the queue; empty when there is none.
    std::optional<QueuedMouseMessage> PeekFront() const;
    // Waits up to `milliseconds` for a queued message's count.
    bool WaitForMessage(int milliseconds) { return queued_.Wait(milliseconds); }
    // Gives a taken count back (a stopping thread leaves the message).
    void ReturnCount() { queued_.Release(); }

    // Counts one message handled (processed, dropped or ignored).
    void CountProcessed();
    std::uint64_t Processed() const { return processed_; }
    // Waits until at least `count` messages were handled, up to `milliseconds`.
    bool WaitForProcessed(std::uint64_t count, int milliseconds);

    // The event the next one is built against; the input thread's alone.
    MouseEventArgs previous;

private:
    mutable std::mutex queueLock_;
    std::deque<QueuedMouseMessage> queue_;
    Semaphore queued_{0};

    std::atomic<std::uint64_t> processed_{0};
    std::mutex processedLock_;
    std::condition_variable processedChanged_;
};

// The program's one input state; it lives as long as the process.
MouseInputState& TheMouseInput();

namespace MouseInputThread {

// Starts the thread on TheMouseInput, after any earlier one has ended.
void Start();
// Asks the thread to end at its next look (within 5 ms); waits for nothing.
void Stop();
// Tests: asks the thread to end and waits until it has.
void StopAndJoin();
// The running thread's id; a default id when none runs.
std::thread::id Id();

}  // namespace MouseInputThread
