// A record's value at a dose: its keys' own values, the straight line between
// neighbouring keys, and 0 outside the keys and for an empty map, alike for
// the differential and the cumulative map.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "volumeforms/statistics/DoseVolumeHistogram.h"

namespace {

struct ValueCase {
    std::string name;
    std::map<double, double> map;
    double dose;
    double expected;
    double cumulativeExpected = -1.0;  // when it differs from expected
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

const std::map<double, double> kCurve{{10.0, 1.0}, {20.0, 0.5}, {40.0, 0.1}};

class ValueAtADose : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueAtADose, DifferentialAndCumulativeReadTheirOwnMap) {
    const ValueCase& c = GetParam();
    DoseVolumeHistogram differential;
    differential.differential = c.map;
    differential.cumulative = {{c.dose, 7.0}};  // never read by DifferentialAt
    EXPECT_DOUBLE_EQ(differential.DifferentialAt(c.dose), c.expected);

    DoseVolumeHistogram cumulative;
    cumulative.cumulative = c.map;
    cumulative.differential = {{c.dose, 7.0}};
    EXPECT_DOUBLE_EQ(cumulative.CumulativeAt(c.dose), c.cumulativeExpected < 0.0 ? c.expected : c.cumulativeExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueAtADose,
    ::testing::Values(ValueCase{"AFirstKey", kCurve, 10.0, 1.0}, ValueCase{"AMiddleKey", kCurve, 20.0, 0.5},
                      ValueCase{"TheLastKey", kCurve, 40.0, 0.1},
                      ValueCase{"HalfWayBetweenTwoKeys", kCurve, 15.0, 0.75},
                      ValueCase{"AQuarterBetweenTwoKeys", kCurve, 25.0, 0.4},
                      ValueCase{"BelowTheFirstKey", kCurve, 9.999, 0.0, 1.0},
                      ValueCase{"AtDoseZeroBelowEveryKey", kCurve, 0.0, 0.0, 1.0},
                      ValueCase{"AboveTheLastKey", kCurve, 40.001, 0.0},
                      ValueCase{"AnEmptyMap", {}, 15.0, 0.0},
                      ValueCase{"ASingleKeyAtItsDose", {{5.0, 0.25}}, 5.0, 0.25},
                      ValueCase{"ASingleKeyElsewhere", {{5.0, 0.25}}, 6.0, 0.0},
                      ValueCase{"BelowASingleKey", {{5.0, 0.25}}, 4.0, 0.0, 1.0}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

}  // namespace
