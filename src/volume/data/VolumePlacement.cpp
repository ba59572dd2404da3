/*
 * Builds the matrices that take scene coordinates into a volume's physical frame and on to texture
 * coordinates. ModelMatrix uses the stored transform, so a change to the local placement has no
 * effect on it until LocalTransform's result is stored there.
 */
#include "volume/data/VolumePlacement.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

glm::dvec4 VolumePlacement::HalfExtent() const {
    return glm::dvec4(physicalSize.x / 2.0, physicalSize.y / 2.0, physicalSize.z / 2.0, 1.0);
}

glm::dmat4 VolumePlacement::ModelMatrix() const {
    return fixedMatrix * glm::translate(glm::dmat4(1.0), glm::dvec3(origin)) * transform;
}

glm::dmat4 VolumePlacement::SizeScaleMatrix() const {
    return glm::scale(glm::dmat4(1.0), glm::dvec3(1.0 / physicalSize.x, 1.0 / physicalSize.y, 1.0 / physicalSize.z));
}

glm::dmat4 VolumePlacement::TextureMatrix() const { return SizeScaleMatrix() * ModelMatrix(); }

glm::dmat4 VolumePlacement::LocalTransform() const {
    const glm::dvec3 h(HalfExtent());
    const glm::dmat4 identity(1.0);
    // Moving the centre to the origin first keeps it fixed under rotation and scale: with a size
    // of 100, 50 goes to 0 and back to 50, plus the translation. A zero scale component would
    // leave no inverse.
    const glm::dmat4 placement = glm::translate(identity, h) * glm::translate(identity, glm::dvec3(local.translation)) *
                                 glm::scale(identity, glm::dvec3(local.scale)) * local.rotation *
                                 glm::translate(identity, -h);
    return glm::inverse(placement);
}
