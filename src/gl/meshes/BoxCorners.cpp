/*
 * Builds the corner lists from one shared ordering, so a box and a transformed extent number their
 * corners alike; ExtentBounds folds the transformed list back into an axis-aligned box.
 */
#include "gl/meshes/BoxCorners.h"

#include <vtkBoundingBox.h>

namespace {

CornerList Corners(const glm::dvec3& low, const glm::dvec3& high) {
    // Diagonally opposite corners have indices that add up to 7, such as 1 and 6.
    return {glm::dvec4(low.x, low.y, low.z, 1.0),    glm::dvec4(low.x, low.y, high.z, 1.0),
            glm::dvec4(low.x, high.y, low.z, 1.0),   glm::dvec4(high.x, low.y, low.z, 1.0),
            glm::dvec4(low.x, high.y, high.z, 1.0),  glm::dvec4(high.x, low.y, high.z, 1.0),
            glm::dvec4(high.x, high.y, low.z, 1.0),  glm::dvec4(high.x, high.y, high.z, 1.0)};
}

}  // namespace

CornerList BoxCorners(const vtkBoundingBox& box) {
    const double* low = box.GetMinPoint();
    const double* high = box.GetMaxPoint();
    return Corners(glm::dvec3(low[0], low[1], low[2]), glm::dvec3(high[0], high[1], high[2]));
}

CornerList ExtentCorners(const glm::dvec3& extent, const glm::dmat4& m) {
    CornerList corners = Corners(glm::dvec3(0.0), extent);
    for (glm::dvec4& corner : corners) corner = m * corner;
    return corners;
}

// Goes through all eight corners, since a rotation can make any of them extreme: extent (2, 1, 1)
// turned by +90 degrees about z spans x from -1 to 0 and y from 0 to 2.
vtkBoundingBox ExtentBounds(const glm::dvec3& extent, const glm::dmat4& m) {
    vtkBoundingBox box;
    for (const glm::dvec4& corner : ExtentCorners(extent, m)) box.AddPoint(corner.x, corner.y, corner.z);
    return box;
}
