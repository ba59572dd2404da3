#pragma once
// The counter long operations advance: steps done against steps expected
// (0 when the operation cannot tell). Workers reset and advance it while the
// main thread reads it to draw, so the count and the total are atomics: the
// lock orders the changes, and reading needs none.
#include <atomic>
#include <cstdint>
#include <mutex>

class ProgressIndicator {
public:
    ProgressIndicator() = default;
    virtual ~ProgressIndicator();
    ProgressIndicator(const ProgressIndicator&) = delete;
    ProgressIndicator& operator=(const ProgressIndicator&) = delete;

    virtual void SetTotal(std::int32_t total);
    virtual std::int32_t GetTotal();
    virtual void Reset();
    virtual void Increment();
    virtual std::int32_t GetCount();

private:
    std::mutex lock_;
    std::atomic<std::int32_t> count_{0};
    std::atomic<std::int32_t> total_{0};
};
