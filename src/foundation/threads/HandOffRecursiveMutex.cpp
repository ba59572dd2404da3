#include "foundation/threads/HandOffRecursiveMutex.h"

void HandOffRecursiveMutex::lock() {
    const std::thread::id self = std::this_thread::get_id();
    // Only this thread ever stores its own id, so a relaxed read is enough to
    // tell whether it holds the mutex already.
    if (owner_.load(std::memory_order_relaxed) == self) {
        ++depth_;
        return;
    }
    StepBackForWaiters(self);
    waiting_.fetch_add(1);
    mutex_.lock();
    waiting_.fetch_sub(1);
    TakeOwnership(self);
}

bool HandOffRecursiveMutex::try_lock() {
    const std::thread::id self = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == self) {
        ++depth_;
        return true;
    }
    if (!mutex_.try_lock()) return false;
    TakeOwnership(self);
    return true;
}

void HandOffRecursiveMutex::unlock() {
    if (--depth_ > 0) return;
    const std::thread::id self = std::this_thread::get_id();
    owner_.store(std::thread::id{}, std::memory_order_relaxed);
    if (waiting_.load() > 0) {
        releasedAt_.store(acquisitions_.load());
        releasedBy_.store(self);
    } else {
        releasedBy_.store(std::thread::id{});
    }
    mutex_.unlock();
}

void HandOffRecursiveMutex::TakeOwnership(std::thread::id self) {
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
    acquisitions_.fetch_add(1);
}

void HandOffRecursiveMutex::StepBackForWaiters(std::thread::id self) const {
    if (releasedBy_.load() != self) return;
    const std::uint64_t releasedAt = releasedAt_.load();
    // The mutex is free and every counted waiter is blocked on it alone, so
    // one of them gets it soon; any acquisition by another thread ends the
    // wait as well.
    while (waiting_.load() > 0 && acquisitions_.load() == releasedAt) std::this_thread::yield();
}
