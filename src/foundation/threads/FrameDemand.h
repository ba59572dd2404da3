#pragma once
// What asks the main loop for its next frame. The loop draws while anything
// asks; a pass that nothing asked a frame of waits for the window's next
// event (one display period at most) instead of drawing the same picture
// again. Whatever may change what is drawn without a window message asks:
// a worker task ending, a render task posted, the mouse thread handling a
// message, an animation that runs on the clock.
//
// Any thread may ask; asking is an atomic store and never waits. When in
// doubt, ask: a frame too many costs time, a frame too few leaves a stale
// picture on the screen.
#include <atomic>

#include "foundation/time/Clock.h"

namespace FrameDemand {

// Frames go on this long after the last thing that asked for a settling
// period: input, a finished task. Short animations that start from such a
// thing (a form sliding in, a caption fading) end inside it, and the rest
// ask for themselves.
constexpr double kSettleMilliseconds = 1000.0;

// The next pass draws a frame.
void Request();
// Every pass draws a frame until `milliseconds` from now on the program
// clock (MonotonicMilliseconds).
void RequestFor(double milliseconds);
// One frame once the program clock reaches `when`: a change due on the
// clock (a tooltip's delay, a form's hide, a refreshed figure), with no
// frames drawn while it is waited for. The earliest time asked is kept.
void RequestAt(double when);
// Whether a frame is asked for at `now`; takes the one-shot request and a
// timed one that came due. Main loop only.
bool Take(double now);

// Work in flight that may change what is drawn when it ends: frames go on
// while any runs, and for a settling period after the last one ended.
class Busy {
public:
    Busy();
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};
bool AnyBusy();

// Tests: forgets every request and the settling period.
void Reset();

}  // namespace FrameDemand
