#pragma once
// The pieces of the set's multi-volume slices that other drawing shares:
// the plane square and the double-matrix uniform, and the programs, built
// once per process on the first draw that needs them and kept to the end.
// Main thread, with the render context current.
#include <GL/glew.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <memory>

class glShader;

// The most volumes the blended slice adds; more shown volumes are left out.
constexpr std::size_t MaxBlendedVolumes = 10;

// A square of half side 65536 through point, perpendicular to normal, drawn
// with whatever program is current; each corner is its own texture
// coordinate. A normal of zero length draws a degenerate square.
void DrawPlaneQuad(const glm::dvec3& point, const glm::dvec3& normal);
// The matrix as floats, one matrix, not transposed.
void SetUniformMatrix4d(GLint location, const glm::dmat4& m);

// Empty until the first compare slice of two volumes.
std::shared_ptr<glShader> CompareSliceProgram();
// Entry n - 1 for n volumes; all empty until the first blended slice.
std::array<std::shared_ptr<glShader>, MaxBlendedVolumes> BlendedSlicePrograms();
