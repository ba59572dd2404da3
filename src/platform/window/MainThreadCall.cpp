#include "platform/window/MainThreadCall.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/threads/RenderTaskQueue.h"

namespace platform {
namespace {

// Static initialisation runs on the thread that loads the program.
const std::thread::id g_mainThread = std::this_thread::get_id();

// What the waiting caller shares with its task; the task keeps its own
// reference, as it may run after the caller gave up.
struct HandedOverCall {
    std::mutex lock;
    std::condition_variable ran;
    bool finished = false;
    bool abandoned = false;
};

}  // namespace

bool IsMainThread() { return std::this_thread::get_id() == g_mainThread; }

bool CallOnMainThread(const String& name, const std::function<void()>& call,
                      std::chrono::milliseconds patience) {
    if (IsMainThread()) {
        call();
        return true;
    }
    auto shared = std::make_shared<HandedOverCall>();
    RenderTaskQueue::Post(
        [shared, call] {
            // The lock is held through the call, so a caller whose patience
            // runs out meanwhile sees it finished rather than abandoning it.
            std::lock_guard<std::mutex> hold(shared->lock);
            if (shared->abandoned) return;
            call();
            shared->finished = true;
            shared->ran.notify_all();
        },
        name);
    std::unique_lock<std::mutex> hold(shared->lock);
    if (shared->ran.wait_for(hold, patience, [&] { return shared->finished; })) return true;
    shared->abandoned = true;
    return false;
}

}  // namespace platform
