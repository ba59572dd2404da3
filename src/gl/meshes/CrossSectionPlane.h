#pragma once
// The plane the scene cuts its structures with when it draws cross sections:
// its position and normal and the first of the alignment matrices, as last
// uploaded for the cross-section drawing. The scene writes it before it
// draws cross sections; mesh queries (ComplexObject::CrossesPlane) read it
// from the drawing thread. A reader always gets one consistent plane.
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

struct CrossSectionPlane {
    glm::dvec4 position{0.0, 0.0, 0.0, 1.0};
    glm::dvec4 normal{0.0, 0.0, 1.0, 0.0};
    glm::dmat4 alignment{1.0};
};

void SetCrossSectionPlane(const CrossSectionPlane& plane);
CrossSectionPlane GetCrossSectionPlane();
