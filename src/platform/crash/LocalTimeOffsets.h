#pragma once
// Local time for a crash handler. The C library's conversion takes a lock of
// its own and may read the zone files, neither of which a signal handler
// may do; the zone's offsets are read ahead instead, together with the
// moments they change (daylight saving), and looked up at the crash.
#include <ctime>

namespace platform {

class LocalTimeOffsets {
public:
    // Reads the offsets in force from `from` for `days` days: a process that
    // runs longer keeps the last one read.
    void Prepare(std::time_t from, int days = 400);

    // Seconds east of UTC at `utc`. Signal-safe.
    long OffsetAt(std::time_t utc) const;

private:
    struct Change {
        std::time_t from;
        long offset;
    };
    static constexpr int kMostChanges = 16;
    Change changes_[kMostChanges] = {};
    int count_ = 0;
};

// "YYYYMMDD HHMMSS" of `utc` shifted by `offset` seconds, the form of the
// log and dump file stamps. Signal-safe.
void FormatFileTimeStamp(std::time_t utc, long offset, char (&text)[16]);

}  // namespace platform
