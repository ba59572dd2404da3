/*
 * Keeps a small table of deadlines that is polled, with no system timer behind it. Starting fills
 * the table, stopping empties it, and an empty table means nothing is due.
 */
#include "app/shell/WindowTimers.h"

#include <utility>

#include "foundation/time/Clock.h"

namespace {

struct WindowTimer {
    std::uint32_t id;
    double period;
    double due;
};

TimerClock g_clock;
std::vector<WindowTimer> g_timers;

}  // namespace

void StartTimers(TimerClock clock) {
    g_clock = std::move(clock);
    const double now = g_clock();
    g_timers = {{kKeepAliveTimer, kKeepAliveMilliseconds, now + kKeepAliveMilliseconds},
                {kCaretTimer, kCaretBlinkMilliseconds, now + kCaretBlinkMilliseconds}};
}

void StartTimers() { StartTimers(MonotonicMilliseconds); }

void StopTimers() { g_timers.clear(); }

std::vector<std::uint32_t> TakeDueTimers() {
    std::vector<std::uint32_t> due;
    // Returning here also covers calls before StartTimers, when the clock is still an empty
    // function and calling it would throw.
    if (g_timers.empty()) return due;
    const double now = g_clock();
    for (WindowTimer& timer : g_timers) {
        if (now < timer.due) continue;
        due.push_back(timer.id);
        // A caret deadline of 530 noticed at 1700 moves to 2230.
        timer.due = now + timer.period;
    }
    return due;
}
