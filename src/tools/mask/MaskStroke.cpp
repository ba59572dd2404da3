/*
 * Turns pointer events into the points at which the brush is stamped. Drag walks from last_ toward
 * the new point, but only if the previous event was also a drag, so a click separates two strokes.
 */
#include "tools/mask/MaskStroke.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace {

constexpr double Spacing = 2.0;

}  // namespace

std::vector<glm::dvec4> MaskStroke::Click(const glm::dvec3& point) {
    inProgress_ = false;
    last_ = glm::dvec4(point, 1.0);
    return {last_};
}

std::vector<glm::dvec4> MaskStroke::Drag(const glm::dvec3& point) {
    std::vector<glm::dvec4> points;
    if (inProgress_) {
        const glm::dvec3 from(last_);
        const double distance = glm::distance(from, point);
        if (!(distance > 0.0)) {
            // No direction to step in: the step would be 0/0.
            points.push_back(last_);
        } else if (std::isfinite(distance)) {
            // The step in single precision, as the samples are painted.
            const glm::dvec3 step(glm::vec3(Spacing * (point - from) / distance));
            // The cap ends the walk even if rounding makes the steps miss the target. A drag from
            // 0 to 5 allows 4 points and yields 0 and 2, then 5 itself.
            const std::size_t most = std::size_t(std::ceil(distance / Spacing)) + 1;
            glm::dvec3 sample = from;
            do {
                points.emplace_back(sample, 1.0);
                sample += step;
            } while (glm::distance(sample, point) > Spacing && points.size() < most);
        }
    }
    last_ = glm::dvec4(point, 1.0);
    points.push_back(last_);
    inProgress_ = true;
    return points;
}
