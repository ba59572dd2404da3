// The points of a mask stroke: gaps filled every 2 units, a drag that stays
// in place, and drags so long or so broken that a fill without a bound
// would never end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tools/mask/MaskStroke.h"

namespace {

TEST(MaskStroke, FillsAGapEveryTwoUnitsAndEndsAtTheEventPoint) {
    MaskStroke stroke;
    EXPECT_EQ(stroke.Drag({0.0, 0.0, 0.0}).size(), 1u) << "the first drag paints only its own point";
    // 3-4-5 triangle: 2 units along it is (1.2, 1.6).
    const std::vector<glm::dvec4> points = stroke.Drag({3.0, 4.0, 0.0});
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], glm::dvec4(0.0, 0.0, 0.0, 1.0));
    EXPECT_NEAR(points[1].x, 1.2, 1e-6);
    EXPECT_NEAR(points[1].y, 1.6, 1e-6);
    EXPECT_EQ(points[2], glm::dvec4(3.0, 4.0, 0.0, 1.0));
    EXPECT_TRUE(stroke.InProgress());
    EXPECT_EQ(stroke.Click({9.0, 9.0, 9.0}), std::vector<glm::dvec4>{glm::dvec4(9.0, 9.0, 9.0, 1.0)});
    EXPECT_FALSE(stroke.InProgress());
}

TEST(MaskStroke, EndsWhateverTheDistance) {
    struct Case {
        const char* name;
        glm::dvec3 to;
        std::size_t least, most;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = std::numeric_limits<double>::max();
    for (const Case& c : {Case{"in place", {5.0, 5.0, 5.0}, 2, 2}, Case{"far", {5.0 + 1e6, 5.0, 5.0}, 500000, 500003},
                          Case{"not a number", {nan, 5.0, 5.0}, 1, 2}, Case{"overflowing", {huge, -huge, 5.0}, 1, 2}}) {
        SCOPED_TRACE(c.name);
        MaskStroke stroke;
        stroke.Drag({5.0, 5.0, 5.0});
        const std::vector<glm::dvec4> points = stroke.Drag(c.to);
        EXPECT_GE(points.size(), c.least);
        EXPECT_LE(points.size(), c.most);
    }
}

}  // namespace
