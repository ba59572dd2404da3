// The arithmetic of the deform field apart from the GPU: the strengths read
// against the sliders' ranges, the kernel's value at and around the centre,
// the group counts and the bound on a grid's size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tools/deform/DeformField.h"

namespace {

// Each strength is half of the value's fraction of its slider range, 1 and 0.03125: an
// infiltration of 0.0078125 is a quarter, so 0.125. Values outside the range are clamped, NaN
// counts as 0, and the field acts when neither strength is 0.
TEST(DeformStrengths, AreHalfTheFractionsOfTheSliderRangesClampedAndNaNFree) {
    struct Case {
        float massEffect, infiltration, amplitude, wavelength;
        bool acts;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{1.0f, 0.03125f, 0.5f, 0.5f, true}, Case{0.5f, 0.0078125f, 0.25f, 0.125f, true},
                          Case{0.0f, 0.03125f, 0.0f, 0.5f, false}, Case{1.0f, 0.0f, 0.5f, 0.0f, false},
                          Case{2.0f, 1.0f, 0.5f, 0.5f, true}, Case{-1.0f, -1.0f, 0.0f, 0.0f, false},
                          Case{nan, 0.03125f, 0.0f, 0.5f, false}}) {
        SCOPED_TRACE(testing::Message() << c.massEffect << ", " << c.infiltration);
        const deform::Strengths s = deform::StrengthsFor(c.massEffect, c.infiltration);
        EXPECT_FLOAT_EQ(s.amplitude, c.amplitude);
        EXPECT_FLOAT_EQ(s.wavelength, c.wavelength);
        EXPECT_EQ(s.Acts(), c.acts);
    }
}

TEST(DeformFieldAt, TheCentreHoldsTheFullStrengthWithoutDirectionAndNeighboursPointAway) {
    const deform::Strengths s{0.5f, 0.5f};
    const glm::vec3 size(32.0f, 32.0f, 16.0f);
    const glm::vec4 centre = deform::FieldAt({10, 12, 5}, {10.0f, 12.0f, 5.0f}, size, s);
    EXPECT_EQ(centre, glm::vec4(0.0f, 0.0f, 0.0f, 0.5f)) << "no NaN where the direction has no length";
    const glm::vec4 right = deform::FieldAt({11, 12, 5}, {10.0f, 12.0f, 5.0f}, size, s);
    // One voxel along x is 1/32 of the grid, so the strength is 0.5 * exp(-0.0625), about 0.47. It
    // goes into w unchanged, and a tenth of it times the unit direction goes into xyz.
    const float t = 0.5f * std::exp(-(1.0f / 32.0f) / 0.5f);
    EXPECT_FLOAT_EQ(right.w, t);
    EXPECT_FLOAT_EQ(right.x, t / 10.0f);
    EXPECT_EQ(right.y, 0.0f);
    EXPECT_EQ(right.z, 0.0f);
    const glm::vec4 below = deform::FieldAt({10, 12, 3}, {10.0f, 12.0f, 5.0f}, size, s);
    EXPECT_LT(below.z, 0.0f);
    EXPECT_FLOAT_EQ(below.w, 0.5f * std::exp(-(2.0f / 16.0f) / 0.5f)) << "distance per axis of the grid";
}

// The divisors are 8, 8 and 4: 32 / 8 + 1 = 5 and 16 / 4 + 1 = 5. The one added keeps empty and
// negative sizes at one group, as -4 / 8 truncates to 0.
TEST(DeformGroupCounts, AreIntegerDivisionPlusOneAtLeastOne) {
    EXPECT_EQ(deform::GroupCounts({32, 32, 16}), glm::uvec3(5, 5, 5));
    EXPECT_EQ(deform::GroupCounts({33, 7, 3}), glm::uvec3(5, 1, 1));
    EXPECT_EQ(deform::GroupCounts({0, -4, 0}), glm::uvec3(1, 1, 1));
}

// A voxel takes 8 bytes, four half floats: 512 * 512 * 256 * 8 is exactly 536870912, and one more
// layer is refused.
TEST(DeformGridBound, RefusesGridsAbove512MiBAndKeepsOneAtTheBound) {
    EXPECT_TRUE(deform::GridFits({512, 512, 256}));
    EXPECT_EQ(deform::GridBytes({512, 512, 256}), deform::MaximumGridBytes);
    EXPECT_FALSE(deform::GridFits({512, 512, 257}));
    EXPECT_FALSE(deform::GridFits({350, 350, 1500})) << "1.5 GB";
    EXPECT_EQ(deform::GridBytes({350, 350, 1500}), 1470000000ull);
    EXPECT_TRUE(deform::GridFits({128, 128, 120}));
    EXPECT_EQ(deform::GridBytes({0, 5, 5}), 0u);
}

}  // namespace
