#pragma once
// The triangle strips the procedural shapes are built from, before the mesh
// object triangulates them and merges their points. Shapes are placed with a
// frame around the axis from a point T to a point C: D = C - T,
// u = normalize(D x (1, 1, 1)), w = normalize(D x u) and n = normalize(u x w),
// the direction of D. Angles are whole degrees.
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <glm/vec3.hpp>

namespace ShapeStrips {

// Eighteen 5-degree bands from the rim circle (through C, perpendicular to
// D) to the pole C - r n, 72 points each, not shared between bands.
vtkSmartPointer<vtkPolyData> Hemisphere(const glm::dvec3& centre, const glm::dvec3& towards, double radius);
// The centre, then 37 rim points for 0..360 degrees (the last repeats the first).
vtkSmartPointer<vtkPolyData> Disc(const glm::dvec3& centre, const glm::dvec3& facing, double radius);
// Bands of 180 / stacks degrees from -90 while a band starts below 90, with
// points every 360 / slices degrees; both steps in whole degrees, so both
// counts must lie in range (checked by the caller).
vtkSmartPointer<vtkPolyData> Sphere(const glm::dvec3& centre, double radius, unsigned slices, unsigned stacks);
// Twelve point pairs around the axis, one at each end: 24 points.
vtkSmartPointer<vtkPolyData> Cylinder(const glm::dvec3& start, const glm::dvec3& end, double radius);
// A hemisphere's bands beyond b (pole b - r n), a tube of 36 point pairs
// from a to b, and a hemisphere's bands beyond a (pole a + r n), in that
// order, all on the frame of the axis from b to a: 2 x 1296 + 72 points. The
// tube's rings are the caps' rims, so the merged surface has no boundary.
vtkSmartPointer<vtkPolyData> Capsule(const glm::dvec3& a, const glm::dvec3& b, double radius);

}  // namespace ShapeStrips
