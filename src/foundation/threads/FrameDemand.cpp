#include "foundation/threads/FrameDemand.h"

#include <limits>

namespace FrameDemand {

namespace {

std::atomic<bool> requested{true};
// The program clock's time until which every pass draws.
std::atomic<double> until{0.0};
std::atomic<int> busy{0};
// The program clock's time of the earliest timed request; none is infinity.
constexpr double kNone = std::numeric_limits<double>::infinity();
std::atomic<double> due{kNone};

}  // namespace

void Request() { requested.store(true); }

void RequestFor(double milliseconds) {
    const double end = MonotonicMilliseconds() + milliseconds;
    double seen = until.load();
    while (seen < end && !until.compare_exchange_weak(seen, end)) {
    }
    requested.store(true);
}

void RequestAt(double when) {
    double seen = due.load();
    while (when < seen && !due.compare_exchange_weak(seen, when)) {
    }
}

bool Take(double now) {
    const bool once = requested.exchange(false);
    // A later time asked meanwhile stays: only one that came due is taken.
    bool came = false;
    double seen = due.load();
    while (seen <= now && !(came = due.compare_exchange_weak(seen, kNone))) {
    }
    return once || came || now < until.load() || busy.load() > 0;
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
    due.store(kNone);
}

}  // namespace FrameDemand
