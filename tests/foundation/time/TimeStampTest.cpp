/*
 * Checks that a TimeStamp holds seconds since the 1970 epoch, prints them in UTC whatever zone the
 * process is in, and subtracts and orders by them. A parameterised fixture switches the TZ
 * variable before each zone case and puts it back afterwards, because the environment is shared by
 * the whole test process. The remaining tests run in the ambient zone and cover the length limit,
 * unrepresentable times, the default value and ordering.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "foundation/time/TimeStamp.h"

namespace {

// Runs each test in a time zone far from UTC, so a stamp printed in local
// time would show a different day.
class TimeStampInFarZone : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The text is copied before setenv runs, since setenv may invalidate the pointer getenv
        // returned.
        if (const char* tz = std::getenv("TZ"))
            saved_ = tz;
        setenv("TZ", GetParam(), 1);
        tzset();
        // The epoch is hour 0 in UTC, so any other local hour proves the switch worked. POSIX
        // offsets count westward: "<+14>-14" is 14 hours ahead and gives hour 14.
        const std::time_t zero = 0;
        std::tm local{};
        localtime_r(&zero, &local);
        ASSERT_NE(local.tm_hour, 0) << "the zone " << GetParam() << " did not take effect";
    }

    void TearDown() override {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was unset, which TearDown must tell apart from a TZ set to an empty text.
    std::optional<std::string> saved_;
};

struct FormatCase {
    int64_t seconds;
    const char* format;
    const char* expected;
};

TEST_P(TimeStampInFarZone, FormatPrintsUtc) {
    const FormatCase cases[] = {
        {0, "%Y-%m-%d %H:%M:%S", "1970-01-01 00:00:00"},
        {86399, "%Y%m%d %H%M%S", "19700101 235959"},
        {-1, "%Y-%m-%d %H:%M:%S", "1969-12-31 23:59:59"},
        {951782400, "%Y-%m-%d %H:%M:%S", "2000-02-29 00:00:00"},
        {4102444799, "%Y-%m-%d %H:%M:%S", "2099-12-31 23:59:59"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(TimeStamp(c.seconds).Format(c.format), c.expected) << c.seconds;
}

INSTANTIATE_TEST_SUITE_P(Zones, TimeStampInFarZone,
                         // POSIX zone texts: they need no time-zone database.
                         testing::Values("<+14>-14", "<-11>11", "<+0545>-5:45"));

TEST(TimeStamp, FormatKeepsUpTo63CharactersAndEmptiesLonger) {
    const TimeStamp stamp(0);
    // The pattern has 61 characters but prints 63, as %Y grows from two to four. The limit
    // therefore applies to the result.
    const std::string sixtyThree = std::string(59, 'x') + "%Y";
    EXPECT_EQ(stamp.Format(String(sixtyThree)), std::string(59, 'x') + "1970");
    EXPECT_EQ(stamp.Format(String(sixtyThree + "!")), "");
    // Three stamps of 19 characters with their spaces make 60, and the last date adds 10, so 70 in
    // all.
    EXPECT_EQ(stamp.Format("%Y-%m-%d %H:%M:%S %Y-%m-%d %H:%M:%S %Y-%m-%d %H:%M:%S %Y-%m-%d"), "");
}

TEST(TimeStamp, FormatOfAnUnrepresentableTimeIsEmpty) {
    // The year of such a count runs to hundreds of billions, more than the int year field of
    // std::tm can hold.
    EXPECT_EQ(TimeStamp(std::numeric_limits<int64_t>::max()).Format("%Y"), "");
    EXPECT_EQ(TimeStamp(std::numeric_limits<int64_t>::min()).Format("%Y"), "");
}

TEST(TimeStamp, DefaultIsTheEpoch) {
    EXPECT_EQ(TimeStamp().Seconds(), 0);
    EXPECT_EQ(TimeStamp().Format("%Y-%m-%d %H:%M:%S"), "1970-01-01 00:00:00");
}

TEST(TimeStamp, DifferencesAndOrder) {
    const TimeStamp earlier = TimeStamp::Now();
    const TimeStamp later = TimeStamp::Now();
    EXPECT_GE((later - earlier).Seconds(), 0);
    EXPECT_FALSE(later < earlier);
    EXPECT_FALSE(earlier > earlier);
    EXPECT_FALSE(earlier < earlier);
    // Now is calendar time, not some other clock.
    EXPECT_LE(std::abs(TimeStamp::Now().Seconds() - int64_t(std::time(nullptr))), 1);

    const TimeStamp a(100), b(40);
    EXPECT_EQ((a - b).Seconds(), 60);
    EXPECT_EQ((b - a).Seconds(), -60);
    EXPECT_TRUE(a > b);
    EXPECT_TRUE(b < a);
    EXPECT_FALSE(a < b);
}

} // namespace
