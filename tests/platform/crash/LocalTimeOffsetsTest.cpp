// The crash handler's local time: read ahead from the C library, looked up
// without it, across daylight-saving changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/crash/LocalTimeOffsets.h"
#include "support/ChildProcess.h"
#include "support/LocalFileStamp.h"

namespace {

using platform::FormatFileTimeStamp;
using platform::LocalTimeOffsets;

std::string Stamp(std::time_t utc, long offset) {
    char text[16];
    FormatFileTimeStamp(utc, offset, text);
    return text;
}

TEST(FileTimeStamp, FormatsDateBlankTimeWithPaddedFields) {
    const struct {
        std::time_t utc;
        long offset;
        const char* expected;
    } cases[] = {
        {0, 0, "19700101 000000"},
        {0, -3600, "19691231 230000"},
        {951782400, 0, "20000229 000000"},           // leap day of a century leap year
        {4107542399, 0, "21000228 235959"},
        {4107542400, 0, "21000301 000000"},          // 2100 is no leap year
        {1709251199, 3600, "20240301 005959"},       // past a leap day by the offset
        {1781265600, 5 * 3600 + 45 * 60, "20260612 174500"},
        {-86400 * 365, 0, "19690101 000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(Stamp(c.utc, c.offset), c.expected) << c.utc << " " << c.offset;
}

// The zone's rule is set through TZ, process-wide: each zone in a child process.
void ExpectLibraryAgreementAround(const char* zone, std::time_t from, std::time_t to) {
    testsupport::InChildProcess([=] {
        setenv("TZ", zone, 1);
        tzset();
        LocalTimeOffsets offsets;
        offsets.Prepare(from);
        // Every quarter hour, and each second around the changes.
        for (std::time_t t = from; t < to; t += 900) {
            for (std::time_t s = t; s < t + 2; ++s)
                ASSERT_EQ(Stamp(s, offsets.OffsetAt(s)), testsupport::LocalFileStamp(s)) << zone << " at " << s;
        }
    });
}

TEST(LocalTimeOffsets, AgreesWithTheLibraryAcrossDaylightSavingChanges) {
    // Central Europe, 2026: summer time from 29 March 01:00 UTC to 25 October 01:00 UTC.
    ExpectLibraryAgreementAround("CET-1CEST,M3.5.0,M10.5.0/3", 1767225600, 1767225600 + 366 * 86400);
}

TEST(LocalTimeOffsets, AgreesWithTheLibrarySouthOfTheEquator) {
    // Summer time from the first Sunday of October to the first Sunday of April.
    ExpectLibraryAgreementAround("AEST-10AEDT,M10.1.0,M4.1.0/3", 1767225600, 1767225600 + 366 * 86400);
}

TEST(LocalTimeOffsets, ExactlyAtAChangeTheNewOffsetHolds) {
    testsupport::InChildProcess([] {
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
        LocalTimeOffsets offsets;
        offsets.Prepare(1767225600);  // 2026-01-01 00:00 UTC
        const std::time_t summer = 1774746000;  // 2026-03-29 01:00 UTC
        EXPECT_EQ(offsets.OffsetAt(summer - 1), 3600);
        EXPECT_EQ(offsets.OffsetAt(summer), 7200);
        EXPECT_EQ(Stamp(summer, offsets.OffsetAt(summer)), "20260329 030000");
    });
}

TEST(LocalTimeOffsets, BeyondThePreparedSpanTheLastOffsetHolds) {
    testsupport::InChildProcess([] {
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
        LocalTimeOffsets offsets;
        offsets.Prepare(1767225600, 30);  // January only: winter time
        EXPECT_EQ(offsets.OffsetAt(1767225600 + 200 * 86400), 3600);
        EXPECT_EQ(offsets.OffsetAt(0), 3600) << "before the span, its first offset";
    });
}

}  // namespace
