#pragma once
// The eight corners of an axis-aligned box (vtkBoundingBox) in the fixed
// order the outline drawings rely on, low and high being the minimum and
// maximum along an axis:
//   0 (lo lo lo)  1 (lo lo hi)  2 (lo hi lo)  3 (hi lo lo)
//   4 (lo hi hi)  5 (hi lo hi)  6 (hi hi lo)  7 (hi hi hi)
// The twelve edges join the corners that differ in one coordinate. Callers
// include vtkBoundingBox.h for the box itself.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>

class vtkBoundingBox;

using CornerList = std::array<glm::dvec4, 8>;

// Corners of the box, w = 1.
CornerList BoxCorners(const vtkBoundingBox& box);
// Corners of the box from the origin to extent, each carried through m as
// m * (corner, 1) (w as computed).
CornerList ExtentCorners(const glm::dvec3& extent, const glm::dmat4& m);
// The axis-aligned box around the x, y, z of ExtentCorners.
vtkBoundingBox ExtentBounds(const glm::dvec3& extent, const glm::dmat4& m);
