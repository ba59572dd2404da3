// The clip plane's body directions: every name to its number and back, the
// normal of every name, and the names that are no direction.
#include <gtest/gtest.h>

#include <glm/vec4.hpp>

#include "gl/view/ClipPlaneDirection.h"

namespace {

// The normal is compared with all four components, so w = 1 is checked too.
struct DirectionCase {
    const char* name;
    int direction;
    glm::dvec4 normal;
};

// Superior and Wand share one normal, so a normal cannot be turned back into a number. Opposite
// sides have opposite signs: Left points to +x, Right to -x.
const DirectionCase Directions[] = {
    {"Left", 0, {1, 0, 0, 1}},     {"Right", 1, {-1, 0, 0, 1}},   {"Anterior", 2, {0, -1, 0, 1}},
    {"Posterior", 3, {0, 1, 0, 1}}, {"Inferior", 4, {0, 0, -1, 1}}, {"Superior", 5, {0, 0, 1, 1}},
    {"Wand", 6, {0, 0, 1, 1}},
};

}  // namespace

TEST(ClipPlaneDirection, EveryNameMapsToItsNumberItsNormalAndBack) {
    for (const DirectionCase& c : Directions) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClipPlaneDirectionFromName(c.name), c.direction);
        EXPECT_EQ(ClipPlaneDirectionName(c.direction), c.name);
        EXPECT_EQ(ClipPlaneDirectionNormal(c.name), c.normal);
    }
}

TEST(ClipPlaneDirection, OtherNamesAreNoneWithTheUpwardNormal) {
    // Matching is exact: another case, a trailing blank or an extra letter is enough to miss.
    for (const char* name : {"None", "", "left", "LEFT", "Left ", "Wands"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ClipPlaneDirectionFromName(name), -1);
        // Superior gives this normal too, so only the number -1 shows that the name was unknown.
        EXPECT_EQ(ClipPlaneDirectionNormal(name), glm::dvec4(0, 0, 1, 1));
    }
}

TEST(ClipPlaneDirection, NumbersOutsideTheDirectionsAreNamedNone) {
    // 7 is the first number past Wand's 6.
    for (int direction : {-1, 7, -2, 100}) EXPECT_EQ(ClipPlaneDirectionName(direction), "None") << direction;
}
