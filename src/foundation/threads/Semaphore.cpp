#include "foundation/threads/Semaphore.h"

#include <chrono>

Semaphore::Semaphore(std::int32_t initial) : count_(initial < 0 ? 0 : initial) {}

bool Semaphore::Release() {
    // Notified under the lock: a waiter that takes the count may destroy the
    // semaphore as soon as it returns (a one-off hand-over), which must not
    // happen while this call still touches it.
    std::lock_guard<std::mutex> guard(lock_);
    if (count_ == kMaximumCount) return false;
    ++count_;
    released_.notify_one();
    return true;
}

bool Semaphore::Wait(int milliseconds) {
    std::unique_lock<std::mutex> guard(lock_);
    const auto available = [this] { return count_ > 0; };
    if (milliseconds < 0) {
        released_.wait(guard, available);
    } else if (!released_.wait_for(guard, std::chrono::milliseconds(milliseconds), available)) {
        return false;
    }
    --count_;
    return true;
}
