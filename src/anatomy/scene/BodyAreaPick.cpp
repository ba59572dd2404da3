// The picks: the groups they search and the frames those are drawn in, the
// 3D pick (the mouse unprojected through what the last render into
// "BodyArea3D" used, and the ray through every searched group) and the 2D
// pick near a template point.
#include <GL/glew.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "anatomy/scene/BodyArea.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"

namespace {

// The program's 3D projection, as the render sets it up.
constexpr double FieldOfView = 1.0471975803375244;  // 60 degrees, as a float
constexpr double NearPlane = 0.00625;
constexpr double FarPlane = 10.24;

glm::dvec3 Carried(const glm::dmat4& m, const glm::dvec3& p) { return glm::dvec3(m * glm::dvec4(p, 1.0)); }

// How much longer a length is in the group's frame than in template space
// (the mean of the axes' stretch, exact for a uniform scale).
double LengthScale(const glm::dmat4& m) { return std::cbrt(std::abs(glm::determinant(glm::dmat3(m)))); }

}  // namespace

BodyArea::PickGroups BodyArea::GetPickGroups() const {
    PickGroups searched;
    searched.groups.push_back({const_cast<ElementGroup*>(&anatomicalStructures_), glm::dmat4(1.0)});
    const std::shared_ptr<VolumeTexture> set = GetScanVolumes();
    if (!set) return searched;
    // Both views draw a volume's objects with the scene matrix alone as the
    // elements' model matrix (the template's structures with scene ·
    // template), so a template point is over the group's point T · p.
    const glm::dmat4 templateToGroup = GetTemplateMatrix();
    searched.volumes = set->GetVolumes();
    for (const VolumePointer& volume : searched.volumes)
        searched.groups.push_back({&volume->GetElementGroup(), templateToGroup});
    return searched;
}

BodyArea::PickView BodyArea::GetPickView() const {
    std::lock_guard hold(pickViewLock_);
    return pickView_;
}

void BodyArea::SetPickView(const PickView& view) {
    std::lock_guard hold(pickViewLock_);
    pickView_ = view;
}

void BodyArea::SetSceneCameras(std::shared_ptr<Camera> mainView, std::shared_ptr<Camera> camera2D) {
    mainViewCamera_.Set(std::move(mainView));
    camera2D_.Set(std::move(camera2D));
}

void BodyArea::UnprojectMouse(const glm::dmat4& modelView, const glm::dmat4& projection, const glm::ivec4& viewport,
                              double mouseX, double mouseY, glm::dvec4& nearPoint, glm::dvec4& farPoint) {
    const double windowX = float(std::trunc(GL::GetCellScaleX() * mouseX));
    const double windowY = float(GL::WindowHeight - std::trunc(GL::GetCellScaleY() * mouseY));
    const std::array<GLint, 4> view{viewport.x, viewport.y, viewport.z, viewport.w};
    std::array<GLdouble, 3> a{}, b{};
    const bool nearOk = gluUnProject(windowX, windowY, 0.0, &modelView[0][0], &projection[0][0], view.data(), &a[0],
                                     &a[1], &a[2]) == GL_TRUE;
    const bool farOk = gluUnProject(windowX, windowY, 1.0, &modelView[0][0], &projection[0][0], view.data(), &b[0],
                                    &b[1], &b[2]) == GL_TRUE;
    if (!nearOk || !farOk) {
        nearPoint = farPoint = glm::dvec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    nearPoint = glm::dvec4(a[0], a[1], a[2], 1.0);
    farPoint = glm::dvec4(b[0], b[1], b[2], 1.0);
}

Element* BodyArea::PickElement3D(const MouseEventArgs& e, glm::dvec4& hit) const {
    const PickView view = GetPickView();
    if (!view.valid || view.width <= 0 || view.height <= 0) return nullptr;
    const glm::dmat4 projection =
        glm::perspective(FieldOfView, double(view.width) / double(view.height), NearPlane, FarPlane);
    glm::dvec4 nearPoint, farPoint;
    UnprojectMouse(view.modelView, projection, glm::ivec4(0, 0, view.width, view.height), e.x, e.y, nearPoint,
                   farPoint);
    return PickElement(glm::dvec3(nearPoint), glm::dvec3(farPoint), hit);
}

Element* BodyArea::PickElement(const glm::dvec3& nearPoint, const glm::dvec3& farPoint, glm::dvec4& hit) const {
    const PickGroups searched = GetPickGroups();
    Element* best = nullptr;
    double bestAlong = std::numeric_limits<double>::infinity();
    glm::dvec3 bestPoint(0.0);
    for (const PickGroup& candidate : searched.groups) {
        const glm::dvec3 a = Carried(candidate.templateToGroup, nearPoint);
        const glm::dvec3 b = Carried(candidate.templateToGroup, farPoint);
        glm::dvec3 point(0.0);
        // The group's pick reads members under the group's own lock.
        Element* element = ElementGroup::RayPick(candidate.group, a, b, point);
        if (!element) continue;
        // An affine map keeps a point's fraction along the segment, so the
        // fractions of hits in different frames compare.
        const double squared = glm::dot(b - a, b - a);
        const double along = squared > 0.0 ? glm::dot(point - a, b - a) / squared : 0.0;
        if (along >= bestAlong) continue;
        best = element;
        bestAlong = along;
        bestPoint = Carried(glm::inverse(candidate.templateToGroup), point);
    }
    if (best) hit = glm::dvec4(TemplateToWorld3(bestPoint), 1.0);
    return best;
}

std::vector<Element*> BodyArea::PickNear2D(const FrameBufferPointer& target, const glm::dvec4& t) const {
    // One pixel of the 2D view in body-area units, a little less.
    const double radius = 0.99 / double(CurrentSettings.Copy().Zoom2D.z);
    const std::int32_t view = target ? std::int32_t(target->id) : 0;
    const PickGroups searched = GetPickGroups();
    std::vector<Element*> picked;
    // The scans' meshes are drawn over the anatomical cross sections, so
    // what is drawn last comes first.
    for (auto candidate = searched.groups.rbegin(); candidate != searched.groups.rend(); ++candidate) {
        const double limit = radius * LengthScale(candidate->templateToGroup);
        const std::vector<Element*> near =
            candidate->group->PickNear2D(view, Carried(candidate->templateToGroup, glm::dvec3(t)), limit * limit);
        picked.insert(picked.end(), near.begin(), near.end());
    }
    return picked;
}
