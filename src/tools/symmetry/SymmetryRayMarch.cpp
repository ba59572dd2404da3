/*
 * Marches one ray through the voxels and reduces those above a threshold to depth figures. The eye
 * lies at the camera distance from the volume's centre, and the pixel only shifts the ray's start
 * sideways, so the rays of one view are parallel. No state is kept between calls.
 */
#include "tools/symmetry/SymmetryRayMarch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "tools/symmetry/GLSLSymmetryFinder.h"

namespace symmetry {

glm::vec4 MarchPixel(const std::vector<float>& voxels, const glm::ivec3& d, const glm::vec3& spacing,
                     const glm::vec2& direction, const glm::ivec2& resolution, const glm::ivec2& pixel) {
    const float cameraDistance = GLSLSymmetryFinder::CameraDistance(spacing, d);
    // Pixels lie half a unit apart around the view's middle: at a resolution of 512, pixel 0 gives
    // -128 and pixel 511 gives 127.5.
    const glm::vec2 ab = glm::vec2(pixel - resolution / 2) / 2.0f;
    const float theta = direction.x, phi = direction.y;
    const glm::vec3 eye =
        cameraDistance * glm::vec3(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi));
    const glm::vec3 dir = glm::normalize(-eye);
    const glm::vec3 u = glm::normalize(glm::cross(glm::vec3(0, 1, 0), dir));
    const glm::vec3 v = glm::normalize(glm::cross(dir, u));
    glm::vec3 point = eye + ab.x * u + ab.y * v;
    const float maxDepth = 2.0f * cameraDistance;
    const glm::vec3 centre = glm::vec3(d) / 2.0f;
    float weighted = 0, first = maxDepth, last = 0, sum = 0, hits = 0;
    for (float depth = 0; depth < maxDepth; depth += 1.0f) {
        point += dir;
        // Floored before the integer conversion, which would otherwise cut -0.3 to voxel 0 instead
        // of rejecting it as -1.
        const glm::ivec3 voxel(glm::floor(point / spacing + centre + 0.5f));
        if (voxel.x < 0 || voxel.y < 0 || voxel.z < 0 || voxel.x >= d.x || voxel.y >= d.y || voxel.z >= d.z) continue;
        const float value = voxels[(std::size_t(voxel.z) * std::size_t(d.y) + std::size_t(voxel.y)) * std::size_t(d.x) +
                                   std::size_t(voxel.x)];
        if (value <= 0.15f) continue;
        first = std::min(first, depth);
        last = std::max(last, depth);
        weighted += depth * value;
        sum += value;
        hits += 1;
    }
    // Must precede the divisions, as sum and hits are both zero here.
    if (hits == 0) return {0, 0, 0, 1};
    weighted = weighted / sum / maxDepth;
    first /= maxDepth;
    last /= maxDepth;
    // Hits from 0.2 to 0.6 with weighted depth 0.4 give |0.2 - 0.4| = 0.2.
    return {std::abs((last - first) / 2.0f - weighted), weighted, sum / hits, 1.0f};
}

}  // namespace symmetry
