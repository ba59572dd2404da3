#pragma once
// The main window's two timers, as monotonic-clock checks the main loop makes
// on every pass: the relay servers' keep-alive every 15 seconds and the
// caret's blink. A timer that came due is handed to the window procedure as
// a timer message with its id; a late check fires it once and the next
// deadline counts from then, never catching up on missed periods. Main
// thread.
#include <cstdint>
#include <functional>
#include <vector>

constexpr std::uint32_t kKeepAliveTimer = 2361;
constexpr std::uint32_t kCaretTimer = 2362;
constexpr double kKeepAliveMilliseconds = 15000;
// The host has no caret blink setting of its own; this is the usual one.
constexpr double kCaretBlinkMilliseconds = 530;

// Milliseconds of a monotonic clock; tests drive their own.
using TimerClock = std::function<double()>;

// Starts both timers from the clock's present reading (and replaces the
// clock); they run until StopTimers.
void StartTimers(TimerClock clock);
void StartTimers();
void StopTimers();

// The ids of the timers due now, in id order, each rescheduled from now.
std::vector<std::uint32_t> TakeDueTimers();
