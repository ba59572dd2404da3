#pragma once
// Planar outlines drawn by the user become filled surfaces: GLU's
// tessellator turns one closed outline into triangles, and the triangles
// become VTK poly data with point normals. GLU reports through callbacks
// that collect into process-wide state, so one lock serialises every
// triangulation; callers on any thread may triangulate at once.
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

class vtkPolyData;
template <class T>
class vtkSmartPointer;

// One primitive reported by the tessellator. With the edge-flag callback
// registered it reports independent triangles only: the vertex count is a
// multiple of three.
struct TriangulatedPrimitive {
    std::int32_t type = 0;  // the GL primitive type, GL_TRIANGLES
    std::vector<glm::dvec3> vertices;

    // The triangles as points (single precision), one triangle per three
    // vertices, and a normal per vertex from its two neighbours in the list.
    vtkSmartPointer<vtkPolyData> ToPolyData() const;
};

namespace PolygonSet {
// Null for no primitives; otherwise every primitive's poly data, appended in
// order, as triangles.
vtkSmartPointer<vtkPolyData> ToPolyData(const std::vector<TriangulatedPrimitive>& primitives);
}  // namespace PolygonSet

// Drops later repeats of a point (exact coordinates), then triangulates what
// remains; three points or fewer give nothing.
std::vector<TriangulatedPrimitive> TriangulatePolygon(std::vector<glm::dvec3> outline, const glm::dvec3& normal);
// The tessellator step: one closed contour, non-zero winding, tolerance
// 0.001; fewer than three points give nothing.
std::vector<TriangulatedPrimitive> TriangulateOutline(const std::vector<glm::dvec3>& outline,
                                                      const glm::dvec3& normal);
