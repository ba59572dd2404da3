/*
 * Keeps a small table of local time offsets, so that a UTC time can later become local file stamp
 * digits without a C library call. Prepare does the costly zone lookups and has to run in normal
 * context before OffsetAt, which only walks the table. FormatFileTimeStamp then applies an offset
 * and works out the calendar in plain integers.
 */
#include "platform/crash/LocalTimeOffsets.h"

#include <cstdint>

namespace platform {

namespace {

constexpr std::time_t kDay = 24 * 60 * 60;

long OffsetOfZone(std::time_t utc) {
    std::tm local{};
    return localtime_r(&utc, &local) ? local.tm_gmtoff : 0;
}

void PutDigits(char* text, long long value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        text[i] = char('0' + value % 10);
        value /= 10;
    }
}

}  // namespace

void LocalTimeOffsets::Prepare(std::time_t from, int days) {
    long current = OffsetOfZone(from);
    changes_[0] = {from, current};
    count_ = 1;
    const std::time_t end = from + days * kDay;
    std::time_t known = from;
    while (known < end && count_ < kMostChanges) {
        const std::time_t next = known + kDay;
        if (OffsetOfZone(next) == current) {
            known = next;
            continue;
        }
        // The first second of the new offset lies in (known, next].
        std::time_t before = known, after = next;
        // The old offset holds at `before` and another one at `after`, so halving one day (86400
        // seconds) ends within 17 steps.
        while (after - before > 1) {
            const std::time_t middle = before + (after - before) / 2;
            (OffsetOfZone(middle) == current ? before : after) = middle;
        }
        current = OffsetOfZone(after);
        changes_[count_++] = {after, current};
        known = after;
    }
}

long LocalTimeOffsets::OffsetAt(std::time_t utc) const {
    long offset = changes_[0].offset;
    // Entries ascend by time, so the walk stops at the first later change; a time before the first
    // entry gets the first offset.
    for (int i = 1; i < count_ && changes_[i].from <= utc; ++i) offset = changes_[i].offset;
    return offset;
}

void FormatFileTimeStamp(std::time_t utc, long offset, char (&text)[16]) {
    const long long local = static_cast<long long>(utc) + offset;
    long long days = local / kDay;
    long long seconds = local % kDay;
    // Division truncates toward zero: -1 gives day 0 and second -1, corrected here to day -1 and
    // second 86399.
    if (seconds < 0) {
        seconds += kDay;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian, in eras of
    // 400 years).
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March: day 306 gives shifted month 10, which is 1 January of the next
    // civil year.
    const long long shiftedMonth = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const long long month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    PutDigits(text, year, 4);
    PutDigits(text + 4, month, 2);
    PutDigits(text + 6, day, 2);
    text[8] = ' ';
    PutDigits(text + 9, seconds / 3600, 2);
    PutDigits(text + 11, seconds / 60 % 60, 2);
    PutDigits(text + 13, seconds % 60, 2);
    text[15] = '\0';
}

}  // namespace platform
