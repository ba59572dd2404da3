/*
 * Answers time queries from the steady clock unless a ManualClock is installed through one atomic
 * pointer. Each ManualClock remembers the pointer it replaced and restores it when destroyed, so
 * nested ones must end in reverse order of creation.
 */
#include "foundation/time/Clock.h"

#include <chrono>

namespace {

std::atomic<ManualClock*> CurrentOverride{nullptr};

}  // namespace

double MonotonicMilliseconds() {
    if (const ManualClock* manual = CurrentOverride.load(std::memory_order_acquire))
        return manual->Now();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(since).count();
}

ManualClock::ManualClock(double startMilliseconds)
    : now_(startMilliseconds), previous_(CurrentOverride.load()) {
    CurrentOverride.store(this, std::memory_order_release);
}

ManualClock::~ManualClock() { CurrentOverride.store(previous_, std::memory_order_release); }

void ManualClock::Set(double milliseconds) { now_.store(milliseconds); }

void ManualClock::Advance(double milliseconds) {
    double expected = now_.load();
    // A failed exchange reloads `expected`, so concurrent advances add up: two of 5 from 100 end
    // at 110.
    while (!now_.compare_exchange_weak(expected, expected + milliseconds)) {
    }
}

double ManualClock::Now() const { return now_.load(); }
