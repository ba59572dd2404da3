// The three transforms, the matrices built from them, and the resets.
#include <glm/ext/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "anatomy/scene/BodyArea.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/ThreadContract.h"

namespace {

// T(E/2) · T(t) · S(s) · R · T(-E/2): the transform applied about the centre
// of the extent.
glm::dmat4 AboutCentre(const glm::dvec3& extent, const glm::dvec4& translation, const glm::dvec3& scale,
                       const glm::dmat4& rotation) {
    // Read the product from right to left. With an extent of 100, a scale of 2 and a translation
    // of 10 on one axis and no rotation, a point at 60 goes to 10, 20, 30 and then 80, while the
    // centre at 50 goes to 60: scale leaves the centre alone, and only the translation moves it.
    const glm::dmat4 identity(1.0);
    const glm::dvec3 half = extent * 0.5;
    return glm::translate(identity, half) * glm::translate(identity, glm::dvec3(translation)) *
           glm::scale(identity, scale) * rotation * glm::translate(identity, -half);
}

glm::dmat4 AboutCentre(const glm::dvec3& extent, const BodyArea::UniformTransform& transform) {
    return AboutCentre(extent, transform.translation, glm::dvec3(transform.scale), transform.rotation);
}

// Reads the live record, not the frame's copy. Render3D passes its own reading from the frame to
// the overloads that take the flag.
bool ClipPlaneLockOn() {
    return CurrentSettings.Read([](const CurrentDrawSettings& settings) { return settings.ClipPlaneLock; });
}

}  // namespace

void BodyArea::SetTemplateTransform(const glm::dmat4& rotation, const glm::dvec4& translation,
                                    const glm::dvec4& scale) {
    {
        std::lock_guard hold(transformLock_);
        template_ = {rotation, translation, scale};
    }
    // Raised after the lock is released, so other threads can reach the transforms while the
    // listeners run.
    TransformChanged()();
}

void BodyArea::SetViewTransform(const glm::dmat4& rotation, const glm::dvec4& translation, double scale) {
    {
        std::lock_guard hold(transformLock_);
        view_ = {rotation, translation, scale};
    }
    TransformChanged()();
}

// The change runs under the lock, so no other thread's write falls between its read and its write.
// It should be short and must not keep the reference.
void BodyArea::EditTemplateTransform(const std::function<void(TemplateTransform&)>& change) {
    {
        std::lock_guard hold(transformLock_);
        change(template_);
    }
    TransformChanged()();
}

void BodyArea::EditViewTransform(const std::function<void(UniformTransform&)>& change) {
    {
        std::lock_guard hold(transformLock_);
        change(view_);
    }
    TransformChanged()();
}

// Raises no TransformChanged, unlike the template and view setters.
void BodyArea::SetSceneTransform(const glm::dmat4& rotation, const glm::dvec4& translation, double scale) {
    std::lock_guard hold(transformLock_);
    scene_ = {rotation, translation, scale};
}

void BodyArea::EditSceneTransform(const std::function<void(UniformTransform&)>& change) {
    std::lock_guard hold(transformLock_);
    change(scene_);
}

BodyArea::TemplateTransform BodyArea::GetTemplateTransform() const {
    std::lock_guard hold(transformLock_);
    return template_;
}

BodyArea::UniformTransform BodyArea::GetViewTransform() const {
    std::lock_guard hold(transformLock_);
    return view_;
}

BodyArea::UniformTransform BodyArea::GetSceneTransform() const {
    std::lock_guard hold(transformLock_);
    return scene_;
}

// The caller must hold transformLock_.
glm::dmat4 BodyArea::TemplateMatrixLocked(const glm::dvec3& extent) const {
    return AboutCentre(extent, template_.translation, glm::dvec3(template_.scale), template_.rotation);
}

glm::dmat4 BodyArea::GetTemplateMatrix() const {
    std::lock_guard hold(transformLock_);
    return TemplateMatrixLocked(GetGrid().extent);
}

glm::dmat4 BodyArea::GetViewMatrix() const {
    std::lock_guard hold(transformLock_);
    return AboutCentre(GetGrid().extent, view_);
}

glm::dmat4 BodyArea::GetSceneMatrix() const {
    std::lock_guard hold(transformLock_);
    return AboutCentre(GetGrid().extent, scene_);
}

glm::dmat4 BodyArea::GetCentringTranslation() const {
    std::lock_guard hold(transformLock_);
    return glm::translate(glm::dmat4(1.0), -glm::dvec3(centreOffset_));
}

glm::dmat4 BodyArea::GetOuterSceneMatrix() const { return GetOuterSceneMatrix(ClipPlaneLockOn()); }

glm::dmat4 BodyArea::GetInnerSceneMatrix() const { return GetInnerSceneMatrix(ClipPlaneLockOn()); }

// With the lock on, the scene matrix goes to the outer side, which Render3D stores as LocalView;
// with it off, it goes into the model matrix. Callers that need both sides must pass the same flag
// to both, or the scene transform could be applied twice or not at all.
glm::dmat4 BodyArea::GetOuterSceneMatrix(bool clipPlaneLock) const {
    return clipPlaneLock ? GetSceneMatrix() : glm::dmat4(1.0);
}

glm::dmat4 BodyArea::GetInnerSceneMatrix(bool clipPlaneLock) const {
    return clipPlaneLock ? glm::dmat4(1.0) : GetSceneMatrix();
}

// For a pure rotation this is half the extent plus the template's translation: extent (200, 200,
// 100) moved by (5, 0, 0) gives (105, 100, 50).
glm::dvec4 BodyArea::GetTemplateCentre() const {
    const glm::dvec3 extent = GetGrid().extent;
    std::lock_guard hold(transformLock_);
    return TemplateMatrixLocked(extent) * glm::dvec4(extent * 0.5, 1.0);
}

// SetClickPosition gets here through WorldToTemplate while it already holds transformLock_, so the
// lock has to be one the same thread can take again.
glm::dmat4 BodyArea::GetFullMatrix() const {
    const bool clipPlaneLock = ClipPlaneLockOn();
    const glm::dvec3 extent = GetGrid().extent;
    // One snapshot of every transform: a matrix mixed from two states would
    // place the scene where neither puts it.
    std::lock_guard hold(transformLock_);
    return PlacementMatrixLocked(extent, clipPlaneLock) * TemplateMatrixLocked(extent);
}

glm::dmat4 BodyArea::GetPlacementMatrix() const {
    const bool clipPlaneLock = ClipPlaneLockOn();
    const glm::dvec3 extent = GetGrid().extent;
    std::lock_guard hold(transformLock_);
    return PlacementMatrixLocked(extent, clipPlaneLock);
}

glm::dmat4 BodyArea::PlacementMatrixLocked(const glm::dvec3& extent, bool clipPlaneLock) const {
    const glm::dmat4 scene = AboutCentre(extent, scene_);
    const glm::dmat4 outer = clipPlaneLock ? scene : glm::dmat4(1.0);
    const glm::dmat4 inner = clipPlaneLock ? glm::dmat4(1.0) : scene;
    const glm::dmat4 centring = glm::translate(glm::dmat4(1.0), -glm::dvec3(centreOffset_));
    // One of outer and inner is the identity, so their product is the scene matrix for either
    // flag. The view acts first, then the centring, then the scene.
    return outer * inner * centring * AboutCentre(extent, view_);
}

glm::dvec4 BodyArea::GetCentreOffset() const {
    std::lock_guard hold(transformLock_);
    return centreOffset_;
}

void BodyArea::SetCentreOffset(const glm::dvec4& offset) {
    std::lock_guard hold(transformLock_);
    centreOffset_ = offset;
}

glm::dmat4 BodyArea::GetZoom2DMatrix() const {
    std::lock_guard hold(transformLock_);
    return zoom2D_;
}

glm::dmat4 BodyArea::GetRotation2DMatrix() const {
    std::lock_guard hold(transformLock_);
    return rotation2D_;
}

void BodyArea::Set2DMatrices(const glm::dmat4& zoom, const glm::dmat4& rotation) {
    // Both are stored under one hold, but the getters lock separately, so two reads can straddle
    // an update.
    std::lock_guard hold(transformLock_);
    zoom2D_ = zoom;
    rotation2D_ = rotation;
}

// The point must come with w = 1: the product uses it as given, and a w of 0 would lose the
// translations.
glm::dvec4 BodyArea::TemplateToWorld(const glm::dvec4& p) const {
    glm::dvec4 world = GetFullMatrix() * p;
    world.w = 1.0;
    return world;
}

glm::dvec3 BodyArea::TemplateToWorld3(const glm::dvec3& p) const {
    return glm::dvec3(TemplateToWorld(glm::dvec4(p, 1.0)));
}

glm::dvec4 BodyArea::WorldToTemplate(glm::dvec4 p) const {
    p.w = 1.0;
    // The inverse needs every scale to be nonzero; Update keeps the template's and the view's away
    // from zero.
    glm::dvec4 local = glm::inverse(GetFullMatrix()) * p;
    local.w = 1.0;
    return local;
}

// Resets the three transforms only; the draw settings, camera and click position stay. ResetView
// does the reverse for the template, whose alignment it keeps.
void BodyArea::ResetAlignment() {
    const glm::dmat4 identity(1.0);
    const glm::dvec4 origin(0.0, 0.0, 0.0, 1.0);
    SetTemplateTransform(identity, origin, glm::dvec4(1.0));
    SetViewTransform(identity, origin, 1.0);
    SetSceneTransform(identity, origin, 1.0);
}

void BodyArea::ResetView() {
    CHECK_MAIN_THREAD();
    // The defaults come first because the click reset below reads RecenterMode and the slice step
    // reads ClampScrollToggle.
    CurrentSettings.Update([](CurrentDrawSettings& settings) { settings.SetDefaults(); });
    const glm::dmat4 identity(1.0);
    const glm::dvec4 origin(0.0, 0.0, 0.0, 1.0);
    SetViewTransform(identity, origin, 1.0);
    SetSceneTransform(identity, origin, 1.0);
    if (const std::shared_ptr<Camera>& camera = Camera::FindOrInsert("MainView")) camera->Reset();
    // Has to follow the transform resets: in recentre mode it computes a new view translation from
    // the current matrices, which a later SetViewTransform would overwrite.
    ResetClickPosition();
    // Moves from z = 0 to the nearest scan slice below. With a depth of 100, slices 2 thick, a
    // first slice of 0 and scans on 0 to 49, slice 25 becomes 24, at z = -2.
    PreviousScanSlice();
    // The zoom is given the extent's diagonal: 300 for (200, 200, 100).
    ApplyWindowZoom(glm::length(GetGrid().extent));
}
