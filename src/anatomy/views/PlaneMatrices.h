#pragma once
// The three anatomical planes of the slice views and of the billboards. Each
// matrix's rows are the plane's horizontal axis, its vertical axis and its
// normal (row 2); the views read them as BodyArea2DView orientations.
#include <glm/mat4x4.hpp>

// Rows (1, 0, 0), (0, 1, 0), (0, 0, 1).
extern const glm::dmat4 AxialPlaneMatrix;
// Rows (1, 0, 0), (0, 0, 1), (0, 1, 0).
extern const glm::dmat4 CoronalPlaneMatrix;
// Rows (0, 1, 0), (0, 0, 1), (1, 0, 0); its views negate the normal.
extern const glm::dmat4 SagittalPlaneMatrix;

// Whether the views of each plane draw their slice vertically mirrored,
// and whether the sagittal views negate their normal.
constexpr bool AxialPlaneFlipped = false;
constexpr bool CoronalPlaneFlipped = true;
constexpr bool SagittalPlaneFlipped = true;
constexpr bool SagittalNormalNegated = true;
