#pragma once

#include "foundation/text/String.h"

#include <cstdint>

// A point in time as whole seconds since 1970-01-01 00:00:00 UTC. The
// difference of two stamps is again a stamp, holding the signed seconds
// between them.
class TimeStamp {
public:
    TimeStamp() = default;
    explicit TimeStamp(int64_t seconds) : seconds_(seconds) {}

    static TimeStamp Now();

    int64_t Seconds() const { return seconds_; }

    // strftime of the stamp broken down in UTC, whatever the process time
    // zone; empty when the time cannot be broken down or the text would not
    // fit in 63 characters.
    String Format(const String& format) const;

    friend TimeStamp operator-(const TimeStamp& a, const TimeStamp& b) { return TimeStamp(a.seconds_ - b.seconds_); }
    friend bool operator>(const TimeStamp& a, const TimeStamp& b) { return a.seconds_ > b.seconds_; }
    friend bool operator<(const TimeStamp& a, const TimeStamp& b) { return a.seconds_ < b.seconds_; }

private:
    int64_t seconds_ = 0;
};
