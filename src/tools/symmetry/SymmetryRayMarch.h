#pragma once
// The symmetry finder's view of one pixel computed on the processor, in
// single precision as the kernel does (GLSLSymmetryFinder.h has the
// formulas): for checks of the kernel and for comparing speeds.
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace symmetry {

// `voxels` holds dimensions.x × .y × .z values, x fastest; `resolution` is
// the view's size and `pixel` the one marched.
glm::vec4 MarchPixel(const std::vector<float>& voxels, const glm::ivec3& dimensions, const glm::vec3& spacing,
                     const glm::vec2& direction, const glm::ivec2& resolution, const glm::ivec2& pixel);

}  // namespace symmetry
