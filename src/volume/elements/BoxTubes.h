#pragma once
// The outline of a box as twelve tubes, one per edge, attached to an
// element. Volumes and volume sets draw their frames this way.
#include "gl/meshes/BoxCorners.h"

class Element;

// The radius of outline tubes, in scene units.
constexpr double BoxTubeRadius = 0.5;

// The twelve edges as index pairs into a corner list: the corners that
// differ in exactly one coordinate.
extern const int BoxEdges[12][2];

// Replaces the element's meshes by one tube per edge of the corners, each
// attached as a tool mesh.
void AttachBoxTubes(Element* element, const CornerList& corners);
