/*
 * Reads the system clock in whole seconds and formats stamps through gmtime_r and strftime.
 */
#include "foundation/time/TimeStamp.h"

#include <ctime>

TimeStamp TimeStamp::Now() {
    return TimeStamp(int64_t(std::time(nullptr)));
}

String TimeStamp::Format(const String& format) const {
    const std::time_t time = std::time_t(seconds_);
    std::tm fields{};
    if (!gmtime_r(&time, &fields))
        return String();
    char text[64];
    // On overflow strftime returns 0 and leaves the buffer unspecified; the length then keeps it
    // from being read.
    const size_t length = std::strftime(text, sizeof text, format.c_str(), &fields);
    return String(std::string(text, length));
}
