// What the body area's views draw of a set: its element group and its
// volumes' groups under the shared object matrix, the slice planes through
// its volumes, and the search for structures near a point.
#include <GL/glew.h>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "gl/window/GLState.h"
#include "gl/window/ThreadContract.h"
#include "volume/elements/ObjectMatrix.h"
#include "volume/set/VolumeTexture.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Shows a hidden volume for one draw and hides it again afterwards.
class ShownForDraw {
public:
    // The exchange clears the hidden flag and keeps its old value in one step. The destructor
    // writes that value back on every way out of the scope, so a volume that was already shown
    // stays shown. Only a reference is held, so the volume must outlive this object.
    explicit ShownForDraw(BasicVolumeTexture& volume) : volume_(volume), wasHidden_(volume.hidden.exchange(false)) {}
    ~ShownForDraw() { volume_.hidden = wasHidden_; }
    ShownForDraw(const ShownForDraw&) = delete;
    ShownForDraw& operator=(const ShownForDraw&) = delete;

private:
    BasicVolumeTexture& volume_;
    bool wasHidden_;
};

}  // namespace

void VolumeTexture::DrawGroup(const std::shared_ptr<FrameBufferObject>& target, const glm::dmat4& m) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    GL::MatrixGuard matrixGuard;
    GL::AttribGuard attribGuard(GL_ALL_ATTRIB_BITS);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The set's own elements undo only the set's model matrix; they belong to no volume, so no
    // volume matrix enters here.
    SetObjectMatrix(m * GetInverseModelMatrix());
    ElementGroup::DrawHighlighted(&elementGroup, target);
    Guard hold(listLock);
    for (const VolumePointer& volume : volumes) {
        // The object matrix is shared state, so it must be set again before each volume draws;
        // otherwise the volume would be drawn under the matrix of the one before it.
        SetObjectMatrix(GetVolumeObjectMatrix(m, *volume));
        volume->Draw(target);
    }
}

void VolumeTexture::DrawObjects(const glm::dmat4& m) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    GL::AttribGuard attribGuard(GL_ALL_ATTRIB_BITS);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    SetObjectMatrix(m * GetInverseModelMatrix());
    ElementGroup::UpdateElements(&elementGroup);
    Guard hold(listLock);
    for (const VolumePointer& volume : volumes) {
        SetObjectMatrix(GetVolumeObjectMatrix(m, *volume));
        volume->DrawObjects();
    }
}

void VolumeTexture::DrawSlice(const glm::dmat4& m, const double* block, const glm::dvec3& point,
                              const glm::dvec3& normal, float a, float b, const VolumePointer& only) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    const glm::dmat4 scene = GetModelMatrix() * m;
    // On column vectors m applies first and the set's model matrix second.
    if (only) {
        // This path takes no list lock and does not look in the list, so the volume may lie
        // outside the set. The guard ends with the block, after the draw.
        ShownForDraw shown(*only);
        only->Draw3D(scene, block, point, normal, a, b);
        return;
    }
    Guard hold(listLock);
    // A texture id of 0 means there is nothing to sample yet, so such a volume is passed over
    // until it has been uploaded.
    for (const VolumePointer& volume : volumes)
        if (volume->GetTextureId() != 0) volume->Draw3D(scene, block, point, normal, a, b);
}

void VolumeTexture::DrawSliceSimple(const glm::dmat4& m, const double* block, const glm::dvec3& point,
                                    const glm::dvec3& normal, const VolumePointer& only) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    const glm::dmat4 scene = GetModelMatrix() * m;
    if (only) {
        ShownForDraw shown(*only);
        only->Draw2D(scene, block, point, normal);
        return;
    }
    Guard hold(listLock);
    for (const VolumePointer& volume : volumes)
        if (volume->GetTextureId() != 0) volume->Draw2D(scene, block, point, normal);
}

void VolumeTexture::FindElementsNear(const glm::dvec4& x, const glm::dmat4& m,
                                     std::multimap<double, std::int32_t>& out, bool visibleOnly) {
    const glm::dvec3 world(x);
    for (const VolumePointer& volume : GetVolumes()) {
        const glm::dmat4 toWorld = GetVolumeObjectMatrix(m, *volume);
        // The search runs in the volume's object space, so the world point is taken back through
        // the inverse of the drawing matrix. Only the first three components of x count.
        glm::dvec4 p = glm::inverse(toWorld) * glm::dvec4(world, 1.0);
        p.w = 1.0;
        ElementGroup::NearestPoints nearest;
        ElementGroup::FindNear(&volume->GetElementGroup(), p, nearest, visibleOnly);
        for (const auto& [uid, q] : nearest) {
            // A point inside a closed mesh comes back as itself; the round
            // trip through the matrices must not make that a near miss.
            const double distance =
                q == glm::dvec3(p) ? 0.0 : glm::distance(world, glm::dvec3(toWorld * glm::dvec4(q, 1.0)));
            // The distance is measured in world space, because the matrices may scale: with a
            // uniform scale of 2, a gap of 3 in object space is entered as 6. The multimap sorts
            // by distance and keeps structures at equal distances side by side.
            out.emplace(distance, uid);
        }
    }
}

glm::dmat4 VolumeTexture::GetVolumeObjectMatrix(const glm::dmat4& m, const BasicVolumeTexture& volume) const {
    // Read from the right: the volume's inverse model applies first, then the set's, then the
    // scene matrix.
    return m * GetInverseModelMatrix() * volume.GetInverseModelMatrix();
}
