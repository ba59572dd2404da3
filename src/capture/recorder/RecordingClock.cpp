/*
 * Turns clock readings into capture decisions and video times. Start must come first, since it
 * resets the state the other methods share, and Resume folds each finished pause into one running
 * total that VideoTime subtracts.
 */
#include "capture/recorder/RecordingClock.h"

namespace {

// 10^7 ticks a second against 90000 units: 9 units per 1000 ticks.
std::int64_t TicksToUnits(std::int64_t ticks) { return ticks * 9 / 1000; }

}  // namespace

void RecordingClock::Start(std::int64_t now) {
    start_ = now;
    pausedTicks_ = 0;
    pauseStart_ = 0;
    lastCapture_ = now;
    paused_ = false;
    captured_ = false;
}

bool RecordingClock::Due(std::int64_t now) const {
    if (paused_) return false;
    return !captured_ || now - lastCapture_ > kFrameTicks;
}

std::int64_t RecordingClock::Capture(std::int64_t now) {
    const bool first = !captured_;
    captured_ = true;
    lastCapture_ = now;
    return first ? 0 : VideoTime(now);
}

void RecordingClock::Pause(std::int64_t now) {
    if (paused_) return;
    paused_ = true;
    pauseStart_ = now;
}

void RecordingClock::Resume(std::int64_t now) {
    if (!paused_) return;
    paused_ = false;
    if (now > pauseStart_) pausedTicks_ += now - pauseStart_;
}

std::int64_t RecordingClock::VideoTime(std::int64_t now) const {
    const std::int64_t until = paused_ ? pauseStart_ : now;
    // Started at 0 and paused from 10000000 to 30000000, a call at 40000000 leaves 20000000 ticks,
    // which is 180000 units.
    const std::int64_t ticks = until - start_ - pausedTicks_;
    return ticks > 0 ? TicksToUnits(ticks) : 0;
}
