#pragma once
// The brush points of a mask stroke. A drag that moved the pointer far
// between two events leaves a gap; the stroke fills it with points 2 units
// apart along the way from the last point, so the painted trail stays
// continuous. Plain value; the mask form keeps one on the mouse thread.
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

class MaskStroke {
public:
    // A click: paints its point once and ends any stroke.
    std::vector<glm::dvec4> Click(const glm::dvec3& point);
    // A drag event: during a stroke the gap from the last point first (at
    // most ⌈D/2⌉ + 1 points; a drag that stayed in place repaints the last
    // point once), then the event's own point; the stroke goes on.
    std::vector<glm::dvec4> Drag(const glm::dvec3& point);

    bool InProgress() const { return inProgress_; }
    glm::dvec4 LastPoint() const { return last_; }

private:
    glm::dvec4 last_{0.0, 0.0, 0.0, 1.0};
    bool inProgress_ = false;
};
