// The 3D pick: the mouse unprojected through what the last render into
// "BodyArea3D" used, and the ray through the anatomical structures.
#include <GL/glew.h>
#include <GL/glu.h>

#include <array>

#include <glm/gtc/matrix_transform.hpp>

#include "anatomy/scene/BodyArea.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "volume/elements/Element.h"

namespace {

// The program's 3D projection, as the render sets it up.
constexpr double FieldOfView = 1.0471975803375244;  // 60 degrees, as a float
constexpr double NearPlane = 0.00625;
constexpr double FarPlane = 10.24;

}  // namespace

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
    glm::dvec3 point(0.0);
    // The group's pick reads members under the group's own lock.
    Element* element =
        ElementGroup::RayPick(const_cast<ElementGroup*>(&anatomicalStructures_), nearPoint, farPoint, point);
    if (element) hit = glm::dvec4(TemplateToWorld3(point), 1.0);
    return element;
}
