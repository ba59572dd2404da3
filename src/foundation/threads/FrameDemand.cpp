#include "foundation/threads/FrameDemand.h"

namespace FrameDemand {

namespace {

std::atomic<bool> requested{true};
// The program clock's time until which every pass draws.
std::atomic<double> until{0.0};
std::atomic<int> busy{0};

}  // namespace

void Request() { requested.store(true); }

void RequestFor(double milliseconds) {
    const double end = MonotonicMilliseconds() + milliseconds;
    double seen = until.load();
    while (seen < end && !until.compare_exchange_weak(seen, end)) {
    }
    requested.store(true);
}

bool Take(double now) {
    const bool once = requested.exchange(false);
    return once || now < until.load() || busy.load() > 0;
}

Busy::Busy() { ++busy; }

Busy::~Busy() {
    // Settled first: the count reaching zero must never be seen before the
    // period that covers what the work changed.
    RequestFor(kSettleMilliseconds);
    --busy;
}

bool AnyBusy() { return busy.load() > 0; }

void Reset() {
    requested.store(false);
    until.store(0.0);
}

}  // namespace FrameDemand
