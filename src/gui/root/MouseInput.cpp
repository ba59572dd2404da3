#include "gui/root/MouseInput.h"

#include "foundation/logging/Log.h"
#include "foundation/threads/FrameDemand.h"
#include "foundation/threads/ThreadStart.h"
#include "gui/root/HeadControl.h"

void MouseInputState::Queue(const QueuedMouseMessage& message) {
    {
        std::lock_guard hold(queueLock_);
        queue_.push_back(message);
    }
    queued_.Release();
}

std::optional<QueuedMouseMessage> MouseInputState::TakeFront() {
    std::lock_guard hold(queueLock_);
    if (queue_.empty()) return std::nullopt;
    const QueuedMouseMessage front = queue_.front();
    queue_.pop_front();
    return front;
}

std::optional<QueuedMouseMessage> MouseInputState::PeekFront() const {
    std::lock_guard hold(queueLock_);
    if (queue_.empty()) return std::nullopt;
    return queue_.front();
}

void MouseInputState::CountProcessed() {
    // What the message changed shows in the frames after its handling,
    // however late the thread got round to it.
    FrameDemand::RequestFor(FrameDemand::kSettleMilliseconds);
    {
        std::lock_guard hold(processedLock_);
        ++processed_;
    }
    processedChanged_.notify_all();
}

bool MouseInputState::WaitForProcessed(std::uint64_t count, int milliseconds) {
    std::unique_lock hold(processedLock_);
    return processedChanged_.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                      [&] { return processed_ >= count; });
}

MouseInputState& TheMouseInput() {
    // Never destroyed: a detached input thread may still look at it while
    // the process ends.
    static MouseInputState* const state = new MouseInputState();
    return *state;
}

namespace MouseInputThread {
namespace {

struct Runner {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> stop;
};

std::mutex runnerLock;
Runner runner;

// Each thread has its own stop flag, so a thread that is still finishing its
// last step never sees the flag of the one that replaced it.
void Run(std::shared_ptr<std::atomic<bool>> stop) {
    while (!*stop) {
        try {
            HeadControl::ProcessInput(TheMouseInput(), *stop);
        } catch (const std::exception& error) {
            Log(String("Crashed: HeadControl::ProcessInput ") + error.what(), true);
        } catch (...) {
            Log("Crashed: HeadControl::ProcessInput", true);
        }
    }
}

// An earlier thread is asked to stop and waited for, so that only one
// thread ever takes from the queue; a thread cannot wait for itself.
void EndEarlier(Runner& earlier) {
    if (earlier.stop) *earlier.stop = true;
    if (!earlier.thread.joinable()) return;
    if (earlier.thread.get_id() == std::this_thread::get_id())
        earlier.thread.detach();
    else
        earlier.thread.join();
}

}  // namespace

void Start() {
    std::lock_guard hold(runnerLock);
    EndEarlier(runner);
    runner.stop = std::make_shared<std::atomic<bool>>(false);
    runner.thread = StartThread(Run, runner.stop);
}

void Stop() {
    std::lock_guard hold(runnerLock);
    if (runner.stop) *runner.stop = true;
}

void StopAndJoin() {
    std::lock_guard hold(runnerLock);
    EndEarlier(runner);
}

std::thread::id Id() {
    std::lock_guard hold(runnerLock);
    return runner.thread.get_id();
}

}  // namespace MouseInputThread
