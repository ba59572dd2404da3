// The set's placement: the global alignment and the matrices made from it,
// the centre it turns about, the bounds and sizes of the volumes, and the
// green outline of the bounds.
#include <vtkBoundingBox.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>

#include "volume/elements/BoxTubes.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Only x, y and z move anything; w is dropped, so the 1 that ResetTransform stores in the
// translation's w has no effect here.
glm::dmat4 Translation(const glm::dvec4& v) { return glm::translate(glm::dmat4(1.0), glm::dvec3(v)); }

// One inverted axis is enough to make a box empty. A flat box, with minimum equal to maximum, is
// not empty and is still outlined.
bool IsEmptyBox(const vtkBoundingBox& b) {
    const double* min = b.GetMinPoint();
    const double* max = b.GetMaxPoint();
    return min[0] > max[0] || min[1] > max[1] || min[2] > max[2];
}

}  // namespace

void VolumeTexture::SetGlobalTransform(const glm::dmat4& rotation, const glm::dvec4& translation,
                                       const glm::dvec4& scale) {
    {
        // The block ends before the signal is raised, so this call does not hold transformLock
        // while the slots run, and they may take other locks.
        Guard hold(transformLock);
        global = GlobalTransform{rotation, translation, scale};
    }
    TransformChangedSignal()();
}

// The callback runs under transformLock, so its read and write are one step to other threads;
// GetGlobalTransform followed by SetGlobalTransform could lose a change made in between. It should
// stay short.
void VolumeTexture::EditGlobalTransform(const std::function<void(GlobalTransform&)>& change) {
    {
        Guard hold(transformLock);
        change(global);
    }
    TransformChangedSignal()();
}

VolumeTexture::GlobalTransform VolumeTexture::GetGlobalTransform() const {
    Guard hold(transformLock);
    return global;
}

// One signal serves the whole class, and its slots get no argument to tell which set changed. It
// is allocated and never freed, so it can still be used while statics are destroyed at exit.
boost::signals2::signal<void()>& VolumeTexture::TransformChangedSignal() {
    static auto* signal = new boost::signals2::signal<void()>();
    return *signal;
}

// The inverse alignment is not touched here: it keeps its old value until the next Update composes
// it from the reset transform.
void VolumeTexture::ResetTransform() {
    SetGlobalTransform(glm::dmat4(1.0), glm::dvec4(0.0, 0.0, 0.0, 1.0), glm::dvec4(1.0));
    {
        Guard hold(transformLock);
        baseMatrix = glm::dmat4(1.0);
    }
    RefreshBoundingBox();
    TexturesModified();
}

// Uses the inverse alignment cached by Update, so a new global transform reaches this matrix only
// after the next Update.
glm::dmat4 VolumeTexture::GetModelMatrix() const { return GetBaseMatrix() * GetInverseAlignment(); }

glm::dmat4 VolumeTexture::GetInverseModelMatrix() const { return glm::inverse(GetModelMatrix()); }

glm::dvec4 VolumeTexture::ApplyModelMatrix(const glm::dvec4& v) const { return GetModelMatrix() * v; }

glm::dvec4 VolumeTexture::ApplyInverseModelMatrix(const glm::dvec4& v) const { return GetInverseModelMatrix() * v; }

glm::dmat4 VolumeTexture::GetInverseAlignment() const {
    Guard hold(transformLock);
    return inverseAlignment;
}

glm::dmat4 VolumeTexture::GetBaseMatrix() const {
    Guard hold(transformLock);
    return baseMatrix;
}

glm::dmat4 VolumeTexture::ComposeAlignment() {
    // Fetched before transformLock is taken, because GetCentre takes listLock and the two need not
    // nest here.
    const glm::dvec4 c = GetCentre();
    GlobalTransform g;
    glm::dvec4 o;
    {
        Guard hold(transformLock);
        g = global;
        o = centreOffset;
    }
    // Read from right to left: centre to the origin, offset, rotation, scale, translation, and
    // back. With centre 10, scale 2, translation 3, no offset and no rotation, x = 12 becomes 2,
    // 4, 7 and then 17. Update inverts the product, so no scale component may be zero.
    return Translation(c) * Translation(g.translation) * glm::scale(glm::dmat4(1.0), glm::dvec3(g.scale)) *
           g.rotation * Translation(-o) * Translation(-c);
}

glm::dvec4 VolumeTexture::GetCentre() {
    Guard hold(listLock);
    if (volumes.empty()) return glm::dvec4(0.0);
    const BasicVolumeTexture& first = *volumes.front();
    return first.GetTransform() * glm::dvec4(first.GetPhysicalSize() * 0.5, 0.5);
}

// With no volumes the result stays a default vtkBoundingBox, whose minimum lies above its maximum;
// RefreshBoundingBox relies on that to recognise it.
vtkBoundingBox VolumeTexture::GetBounds() {
    Guard hold(listLock);
    vtkBoundingBox bounds;
    bool started = false;
    for (const VolumePointer& volume : volumes) {
        const vtkBoundingBox box = volume->ComputeBounds();
        if (!started) {
            bounds = box;
            started = true;
        } else if (!IsEmptyBox(box)) {
            bounds.AddBox(box);
        }
    }
    return bounds;
}

glm::dvec3 VolumeTexture::GetFirstSize() {
    Guard hold(listLock);
    return volumes.empty() ? glm::dvec3(1.0) : volumes.front()->GetPhysicalSize();
}

// The maximum is taken per axis, so it may be the size of no single volume: (4, 1, 1) and (1, 3,
// 2) give (4, 3, 2).
glm::dvec3 VolumeTexture::GetMaxSize() {
    Guard hold(listLock);
    if (volumes.empty()) return glm::dvec3(1.0);
    glm::dvec3 size = volumes.front()->GetPhysicalSize();
    for (const VolumePointer& volume : volumes) size = glm::max(size, volume->GetPhysicalSize());
    return size;
}

// GetBounds takes listLock while boundsLock is held, so the order is boundsLock first, then
// listLock.
void VolumeTexture::RefreshBoundingBox() {
    Guard hold(boundsLock);
    Element* frame = boundingBoxElement.load();
    if (!frame) {
        frame = Element::CreateCustom("Bounding Box");
        frame->SetColor(Color(0, 255, 0, 255));
        boundingBoxElement = frame;
    }
    const vtkBoundingBox b = GetBounds();
    double now[6];
    b.GetBounds(now);
    const double dx = now[1] - now[0], dy = now[3] - now[2], dz = now[5] - now[4];
    // A box shrunk to a point leaves the outline and the cache as they are. An empty box gets past
    // this test: its differences of -2e299 overflow to infinity when squared.
    if (dx * dx + dy * dy + dz * dz == 0.0) return;
    if (std::equal(now, now + 6, boundsCache.begin())) return;
    // Recorded before the empty case returns, so a set that stays empty detaches its outline once
    // and not on every frame.
    std::copy(now, now + 6, boundsCache.begin());
    // An empty set has nothing to outline: tubes round its empty box (each
    // corner at +-1e299) would overflow the meshes' float coordinates. The
    // old outline goes too, shown or not: its box no longer exists.
    if (IsEmptyBox(b)) {
        Element::DetachObject(frame);
        return;
    }
    if (frame->IsShown()) OutlineBounds(frame, b);
}

// The frame's current left and right flags are handed back to SetVisible, so a rebuild keeps
// whichever were on.
void VolumeTexture::OutlineBounds(Element* frame, const vtkBoundingBox& b) {
    AttachBoxTubes(frame, BoxCorners(b));
    ElementGroup::AddElement(&elementGroup, frame, true);
    Element::SetVisible(frame, {.left = frame->shownLeft.load(), .right = frame->shownRight.load(), .emit = true});
}
