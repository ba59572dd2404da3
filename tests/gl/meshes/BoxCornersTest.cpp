/*
 * Checks the eight corners of a box as homogeneous points, the corners of an extent that starts at
 * the origin after a matrix has carried them, and the axis-aligned bounds around those carried
 * corners.
 */
#include <gtest/gtest.h>

#include <vtkBoundingBox.h>

#include <glm/gtc/matrix_transform.hpp>

#include <numbers>

#include "gl/meshes/BoxCorners.h"

TEST(BoxCorners, CornersOfABoxComeInTheFixedOrder) {
    vtkBoundingBox box(1, 4, 2, 5, 3, 6);
    const CornerList corners = BoxCorners(box);
    // The order is the minimum corner, then z, y or x raised alone, then yz, xz and xy raised
    // together, then the maximum corner.
    const CornerList expected = {glm::dvec4(1, 2, 3, 1), glm::dvec4(1, 2, 6, 1), glm::dvec4(1, 5, 3, 1),
                                 glm::dvec4(4, 2, 3, 1), glm::dvec4(1, 5, 6, 1), glm::dvec4(4, 2, 6, 1),
                                 glm::dvec4(4, 5, 3, 1), glm::dvec4(4, 5, 6, 1)};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], expected[i]) << i;
}

TEST(BoxCorners, ExtentCornersAreCarriedThroughTheMatrix) {
    const CornerList plain = ExtentCorners({10, 20, 30}, glm::dmat4(1.0));
    EXPECT_EQ(plain[0], glm::dvec4(0, 0, 0, 1));
    EXPECT_EQ(plain[5], glm::dvec4(10, 0, 30, 1));
    EXPECT_EQ(plain[7], glm::dvec4(10, 20, 30, 1));

    glm::dmat4 projective(1.0);
    // glm indexes the column first, so this is row 3 of column 0. The translate below multiplies
    // on the right and so acts before this matrix.
    projective[0][3] = 1.0;  // w gains x
    const CornerList carried = ExtentCorners({10, 20, 30}, glm::translate(projective, glm::dvec3(1, 2, 3)));
    // (10, 0, 0) moves to (11, 2, 3); w is then 11 + 1, not divided out.
    EXPECT_EQ(carried[3], glm::dvec4(11, 2, 3, 12));
}

TEST(BoxCorners, ExtentBoundsEncloseTheRotatedExtent) {
    // The turn sends (x, y) to (-y, x), so y from 0 to 20 becomes x from -20 to 0.
    const glm::dmat4 quarterTurn = glm::rotate(glm::dmat4(1.0), std::numbers::pi / 2, glm::dvec3(0, 0, 1));
    const vtkBoundingBox box = ExtentBounds({10, 20, 30}, quarterTurn);
    double bounds[6];
    box.GetBounds(bounds);
    const double expected[6] = {-20, 0, 0, 10, 0, 30};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(bounds[i], expected[i], 1e-9) << i;
    EXPECT_TRUE(box.ContainsPoint(-20, 5, 30));  // on a face
}
