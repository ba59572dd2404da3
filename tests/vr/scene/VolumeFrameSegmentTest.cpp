// The segment-and-box test the volume frame picks with, and the four-number
// text of its log lines.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "vr/scene/VolumeFrame3D.h"

namespace {

// One segment and what is expected of it. The hit point counts just for cases that hit; the misses
// leave it at zero.
struct SegmentCase {
    const char* name;
    glm::dvec3 start, end;
    bool hits;
    glm::dvec3 hit;
};

// Lets a failing case print its name.
std::ostream& operator<<(std::ostream& out, const SegmentCase& c) { return out << c.name; }

// The half sizes differ, 1, 2 and 3, so a mix-up of axes changes the result.
const glm::dvec3 kMin(-1.0, -2.0, -3.0), kMax(1.0, 2.0, 3.0);

class SegmentAgainstBox : public testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentAgainstBox, HitsWhereTheSlabsSay) {
    const SegmentCase& c = GetParam();
    // A value no case expects, so a hit reported without writing the point fails.
    glm::dvec3 hit(99.0);
    EXPECT_EQ(IntersectSegmentBox(c.start, c.end, kMin, kMax, hit), c.hits);
    if (c.hits)
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(hit[i], c.hit[i], 1e-12) << "axis " << i;
}

// From x -5 to 5 the box spans t 0.4 to 0.6, and t 0.4 gives x -1. A start inside has a negative
// near t, so the far one is used: 0.3 of 10 gives z 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentAgainstBox,
    testing::Values(
        SegmentCase{"entering from outside hits the near face", {-5, 0, 0}, {5, 0, 0}, true, {-1, 0, 0}},
        SegmentCase{"starting inside hits where it leaves", {0, 0, 0}, {0, 0, 10}, true, {0, 0, 3}},
        SegmentCase{"wholly inside misses", {0.1, 0.2, 0.3}, {0.5, -0.5, 1.0}, false, {}},
        SegmentCase{"parallel to a face outside misses", {-5, 2.5, 0}, {5, 2.5, 0}, false, {}},
        SegmentCase{"parallel inside the slab hits", {0, -1, -9}, {0, -1, 9}, true, {0, -1, -3}},
        SegmentCase{"ending short of the box misses", {-5, 0, 0}, {-2, 0, 0}, false, {}},
        SegmentCase{"entering at the segment's very end hits (t near = 1)", {-3, 0, 0}, {-1, 0, 0}, true,
                    {-1, 0, 0}},
        SegmentCase{"leaving at the segment's very start hits (t far = 0)", {1, 0, 0}, {4, 0, 0}, true,
                    {1, 0, 0}},
        SegmentCase{"box behind the start misses", {5, 0, 0}, {9, 0, 0}, false, {}},
        SegmentCase{"passing beside the box misses", {-5, 0, 5}, {5, 0, 4}, false, {}}));

TEST(FormatDVec4, ReplacesWFirstWithTheFourthNumber) {
    EXPECT_EQ(FormatDVec4(glm::dvec4(1.0, 2.0, 3.0, 4.0), "(%x, %y, %z, %w)"),
              "(1.000000, 2.000000, 3.000000, 4.000000)");
    // The marks choose the numbers, not their order, and numbers without a mark are left out.
    EXPECT_EQ(FormatDVec4(glm::dvec4(1.0, 2.0, 3.0, -0.5), "%w|%x"), "-0.500000|1.000000");
}

}  // namespace
