#pragma once
// An area of interest's closed region: the outline the user drew, fitted to
// a plane, filled and extruded into a slab centred on the drawn plane.
#include <glm/vec3.hpp>

#include <vector>

#include "gl/meshes/ComplexObject.h"

// The slab over the points (template space) with thickness |e|, where e is
// the extrusion vector q taken component by component along the fitted
// plane's normal u (e = (u.x q.x, u.y q.y, u.z q.z)). The plane goes through
// the points' centroid with the direction of least spread as normal (by
// singular value decomposition); the points are projected onto it,
// triangulated, extruded along u by |e| with both ends capped and moved back
// by e / 2. Null for fewer than three points (logged "Points == Empty"),
// for an outline that encloses nothing, and when any step throws.
ComplexObject::Pointer RegionFromPoints(const std::vector<glm::dvec3>& points, const glm::dvec3& extrusion);
