/*
 * Defines the slice planes as pure reorderings of the axes, so switching planes neither scales nor
 * shears.
 */
#include "anatomy/views/PlaneMatrices.h"

// glm takes columns.
const glm::dmat4 AxialPlaneMatrix{1.0};
const glm::dmat4 CoronalPlaneMatrix{glm::dvec4(1, 0, 0, 0), glm::dvec4(0, 0, 1, 0), glm::dvec4(0, 1, 0, 0),
                                    glm::dvec4(0, 0, 0, 1)};
// Row 0 collects the first number of each column: 0, 1, 0. Unlike the other two, this matrix
// differs from its transpose.
const glm::dmat4 SagittalPlaneMatrix{glm::dvec4(0, 0, 1, 0), glm::dvec4(1, 0, 0, 0), glm::dvec4(0, 1, 0, 0),
                                     glm::dvec4(0, 0, 0, 1)};
