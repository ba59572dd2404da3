#pragma once
// A counting semaphore: the task queues count their waiting tasks with one,
// and other subsystems use it for their own hand-overs between threads.
#include <condition_variable>
#include <cstdint>
#include <mutex>

class Semaphore {
public:
    // The count never rises above this (the largest signed 32-bit value).
    static constexpr std::int32_t kMaximumCount = 2147483647;

    // A negative initial count is taken as 0.
    explicit Semaphore(std::int32_t initial);
    ~Semaphore() = default;
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Counts up by one and wakes one waiter; false when the count is already
    // at its maximum (the count then stays as it was).
    bool Release();
    // Takes one count, waiting up to `milliseconds` for one to be released
    // (a negative time waits without limit, 0 only looks). False only when the
    // time ran out.
    bool Wait(int milliseconds);

private:
    std::mutex lock_;
    std::condition_variable released_;
    std::int32_t count_;
};
