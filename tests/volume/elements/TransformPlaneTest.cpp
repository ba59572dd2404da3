// TransformPlane: a plane evaluated as a*x + b*y + c*z + d carried through a
// matrix applied about (0.5, 0.5, 0.5), checked against points carried the
// same way.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/glm.hpp>

#include "volume/elements/ElementDrawState.h"

namespace {

void ExpectPlane(const glm::dvec4& actual, const glm::dvec4& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << "component " << i;
}

TEST(TransformPlane, ATranslationByTMovesThePlaneByMinusT) {
    const glm::dmat4 m = glm::translate(glm::dmat4(1.0), glm::dvec3(3.0, 0.0, 0.0));
    // (1, 0, 0, 3): the plane x = -3.
    ExpectPlane(TransformPlane({1.0, 0.0, 0.0, 0.0}, m), {1.0, 0.0, 0.0, 3.0});
    ExpectPlane(TransformPlane({1.0, 0.0, 0.0, -2.0}, m), {1.0, 0.0, 0.0, 1.0});
}

TEST(TransformPlane, TheIdentityKeepsAUnitNormalPlane) {
    const glm::dvec4 planes[] = {{1.0, 0.0, 0.0, 0.0}, {-1.0, 0.0, 0.0, 64.5}, {0.0, 0.6, 0.8, -3.25}};
    for (const glm::dvec4& plane : planes) ExpectPlane(TransformPlane(plane, glm::dmat4(1.0)), plane);
}

TEST(TransformPlane, ARotationAboutTheMiddleTurnsTheNormalAndKeepsItUnit) {
    // A quarter turn about z through (0.5, 0.5, 0.5): the normal x becomes y.
    const glm::dmat4 m = glm::rotate(glm::dmat4(1.0), glm::radians(90.0), glm::dvec3(0.0, 0.0, 1.0));
    const glm::dvec4 carried = TransformPlane({1.0, 0.0, 0.0, 0.0}, m);
    EXPECT_NEAR(glm::length(glm::dvec3(carried)), 1.0, 1e-12);
    ExpectPlane(carried, {0.0, 1.0, 0.0, 0.0});
}

}  // namespace
