#pragma once
// A re-entrant mutex that hands itself over: a thread that lets go of it
// while another thread waits, and at once asks for it again, steps back until
// a waiter has had its turn. A plain mutex lets a thread that locks again at
// once (the main thread drawing frame after frame) keep a waiter (the mouse
// input thread) out for several rounds.
//
// Meets the standard Lockable requirements, so std::lock_guard,
// std::unique_lock and std::scoped_lock take it.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class HandOffRecursiveMutex {
public:
    HandOffRecursiveMutex() = default;
    HandOffRecursiveMutex(const HandOffRecursiveMutex&) = delete;
    HandOffRecursiveMutex& operator=(const HandOffRecursiveMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();

    // Threads inside lock() waiting for the mutex itself; for tests.
    int Waiting() const { return waiting_.load(); }

private:
    void TakeOwnership(std::thread::id self);
    void StepBackForWaiters(std::thread::id self) const;

    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;  // touched only by the owner
    std::atomic<int> waiting_{0};
    // Counts every first-level acquisition: a change tells a stepping-back
    // thread that someone else got in.
    std::atomic<std::uint64_t> acquisitions_{0};
    // The thread that last let go while others waited, and the count then.
    std::atomic<std::thread::id> releasedBy_{};
    std::atomic<std::uint64_t> releasedAt_{0};
};
