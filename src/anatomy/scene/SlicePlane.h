#pragma once
// What the scene controller's 2D routing and the slice views share to turn a
// mouse position into a point on a slice plane, and the slice framebuffer a
// mouse handler holds for one event.
#include <memory>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "foundation/text/String.h"

class FrameBufferObject;

namespace sliceplane {

// Row i of a column-major orientation matrix (x, y, z): rows 0 and 1 span
// the slice plane, row 2 is its normal.
glm::dvec3 Row(const glm::dmat4& orientation, int i);

// v's part in the plane of the orientation's first two rows, moved along
// the normal n to depth d: (v · R0) R0 + (v · R1) R1 + d n. A point with a
// component that is not a number becomes the origin.
glm::dvec3 OntoPlane(const glm::dmat4& orientation, const glm::dvec3& v, const glm::dvec3& n, double d);

}  // namespace sliceplane

// A named framebuffer, held by a mouse handler for one event. The main
// thread may replace it in the registry meanwhile; should the handler's
// thread then hold the last reference, the release is handed to the main
// thread, which has the context its GL objects need.
class HeldFrameBuffer {
public:
    explicit HeldFrameBuffer(const String& name);
    ~HeldFrameBuffer();
    HeldFrameBuffer(const HeldFrameBuffer&) = delete;
    HeldFrameBuffer& operator=(const HeldFrameBuffer&) = delete;
    const std::shared_ptr<FrameBufferObject>& Get() const { return target_; }

private:
    std::shared_ptr<FrameBufferObject> target_;
};
