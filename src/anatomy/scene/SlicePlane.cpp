/*
 * Projects points onto a slice plane with the rows of its orientation matrix, and holds a named
 * framebuffer for the length of one mouse event.
 */
#include "anatomy/scene/SlicePlane.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/textures/FrameBufferObject.h"

namespace sliceplane {

glm::dvec3 Row(const glm::dmat4& orientation, int i) {
    // glm indexes the column first, so row i takes element i of each column.
    return {orientation[0][i], orientation[1][i], orientation[2][i]};
}

glm::dvec3 OntoPlane(const glm::dmat4& orientation, const glm::dvec3& v, const glm::dvec3& n, double d) {
    const glm::dvec3 r0 = Row(orientation, 0), r1 = Row(orientation, 1);
    const glm::dvec3 p = glm::dot(v, r0) * r0 + glm::dot(v, r1) * r1 + d * n;
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) return glm::dvec3(0.0);
    return p;
}

}  // namespace sliceplane

HeldFrameBuffer::HeldFrameBuffer(const String& name) : target_(FrameBufferObject::Find(name).lock()) {}

HeldFrameBuffer::~HeldFrameBuffer() {
    // A count of 1 means this is the last owner; the task carries the reference away with it.
    if (target_ && target_.use_count() == 1)
        RenderTaskQueue::Post([target = std::move(target_)] {}, "DataSynk::ReleaseFrameBuffer");
}
