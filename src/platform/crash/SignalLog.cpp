/*
 * Builds one log line in a stack buffer and writes it with plain open, write and close calls.
 * LogLineFromSignal looks up the calling thread's log without the lock, puts a UTC stamp before
 * the message and appends the line to that file. The echo to standard output follows whether or
 * not a log was found or could be opened.
 */
#include "platform/crash/SignalLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

#include "foundation/logging/LogRegistry.h"
#include "platform/crash/BoundedText.h"

namespace platform {

namespace {

// Pads to two digits, so 7 gives "07"; digits above the tens are dropped.
void AppendTwoDigits(BoundedText& text, long value) {
    const char digits[3] = {char('0' + value / 10 % 10), char('0' + value % 10), '\0'};
    text.Append(digits);
}

// "%Y-%m-%d %H:%M:%S" in UTC, without the C library's time conversion
// (which may lock and allocate): the civil date of a day count.
void AppendUtcStamp(BoundedText& text) {
    // The clock Log's stamps read (time is async-signal-safe), so the line
    // never sorts before a line written earlier.
    const std::int64_t seconds = std::time(nullptr);
    std::int64_t days = seconds / 86400;
    std::int64_t secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    // Moves day 0 to 1 March of year 0, which puts the leap day at the end of a year. Day 0
    // (1970-01-01) becomes 719468: era 4, year 369 of it, day 306, hence month 1, day 1 and year
    // 369 + 1600 + 1 = 1970.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const std::int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    text.AppendDecimal(year);
    text.Append("-");
    AppendTwoDigits(text, long(month));
    text.Append("-");
    AppendTwoDigits(text, long(day));
    text.Append(" ");
    AppendTwoDigits(text, long(secondOfDay / 3600));
    text.Append(":");
    AppendTwoDigits(text, long(secondOfDay / 60 % 60));
    text.Append(":");
    AppendTwoDigits(text, long(secondOfDay % 60));
}

// A write may take only part of the data, so the rest is offered again; an error ends the attempt
// silently.
void WriteAll(int handle, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(handle, data, size);
        if (written <= 0) return;
        data += written;
        size -= std::size_t(written);
    }
}

}  // namespace

void LogLineFromSignal(const char* message) {
    const LoggerFile* log = GlobalLogRegistry().FindWithoutLock(std::uint32_t(gettid()));
    if (log) {
        char buffer[1024];
        BoundedText line(buffer, sizeof buffer);
        AppendUtcStamp(line);
        // The empty category and the outermost indentation's one blank.
        line.Append("  ").Append(message).Append("\r\n");
        // O_APPEND puts the line at the file's current end, whatever other descriptors have
        // written to it meanwhile.
        const int handle = open(log->nativePath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (handle >= 0) {
            WriteAll(handle, line.Text(), line.Size());
            close(handle);
        }
    }
    // The echo takes the message directly, not from the line buffer, so that buffer's size does
    // not limit it.
    WriteAll(STDOUT_FILENO, message, TextLength(message));
    WriteAll(STDOUT_FILENO, "\n", 1);
}

}  // namespace platform
