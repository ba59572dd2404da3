// The scene controller's mouse routing: every event that reaches the scene
// goes to the body area's 2D handler (through the slice view's framebuffer
// and the 2D mouse matrix) and then to its 3D handler. Mouse input thread,
// except EquipMouse.
#include <memory>

#include <glm/geometric.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/SceneMouseSteps.h"
#include "anatomy/scene/SlicePlane.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/root/HeadControl.h"
#include "gui/textureviewer/SceneMouse.h"

namespace {

// The shared rule of the eight slots; run2D gets the framebuffer and the
// converted event, run3D the event as received.
template <typename Run2D, typename Run3D>
void Route(const DataSynk& synk, MouseEventArgs& e, Run2D run2D, Run3D run3D) {
    // This copy keeps the area alive until both handlers are done, even if the slot is emptied
    // meanwhile.
    const std::shared_ptr<BodyArea> area = synk.GetBodyArea();
    if (!area) return;
    // One snapshot decides both branches, so a settings change during the 2D handler does not
    // affect whether the 3D handler runs.
    const CurrentDrawSettings settings = CurrentSettings.Copy();
    if (settings.Enabled2D) {
        const HeldFrameBuffer target("BodyArea2D");
        // Without the framebuffer the whole event ends here, the 3D handler included.
        if (!target.Get()) return;
        // The 2D handler works on a copy, so the 3D handler still gets the coordinates as
        // received. Only the consumed flag is carried back, and it is never cleared here. A
        // consumed event still goes on to the 3D handler, which can read the flag.
        MouseEventArgs converted = synk.To2DEvent(e);
        run2D(*area, target.Get(), converted);
        e.consumed = e.consumed || converted.consumed;
    }
    if (settings.Enabled3D) run3D(*area, e);
}

}  // namespace

// Converts to window pixels, maps them through the 2D mouse matrix, and places the result on the
// slice plane through the last click position. The other fields of the event stay as
// ToWindowPixels returned them.
MouseEventArgs DataSynk::To2DEvent(const MouseEventArgs& e) const {
    MouseEventArgs converted = HeadControl::ToWindowPixels(e);
    const glm::dvec4 mapped = Get2DMouseMatrix() * glm::dvec4(converted.x, converted.y, 0.0, 1.0);
    const glm::dvec3 normal = sliceplane::Row(orientation2D_, 2);
    // The plane is the set of points whose dot product with the normal equals d. With normal (0,
    // 0, 1) and a click at (10, 20, 30), d is 30, and OntoPlane receives the mapped x and y with
    // 30 as third coordinate.
    const double d = glm::dot(normal, glm::dvec3(BodyArea::GetClickPosition()));
    const glm::dvec3 p = sliceplane::OntoPlane(orientation2D_, glm::dvec3(mapped.x, mapped.y, d), normal, d);
    converted.x = p.x;
    converted.y = p.y;
    converted.z = p.z;
    return converted;
}

void DataSynk::OnMouseMove(MouseEventArgs& e) {
    // Comes before Route, so it happens even when there is no body area.
    scenemouse::ArrowCursor();
    // The lambda captures this by reference, which holds because Route calls it before returning.
    const glm::dvec4 normal = GetSliceNormal();
    Route(
        *this, e,
        [&](BodyArea& a, const auto& target, MouseEventArgs& c) { a.OnMouseMove2D(target, c, normal, true); },
        [](BodyArea& a, MouseEventArgs& c) { a.OnMouseMove3D(c, true); });
}

void DataSynk::OnLeftClick(MouseEventArgs& e) {
    const glm::dvec4 normal = GetSliceNormal();
    Route(
        *this, e,
        [&](BodyArea& a, const auto& target, MouseEventArgs& c) { a.OnLeftClick2D(target, c, normal, true); },
        [](BodyArea& a, MouseEventArgs& c) { a.OnLeftClick3D(c, true); });
}

void DataSynk::OnRightClick(MouseEventArgs& e) {
    Route(
        *this, e, [](BodyArea& a, const auto& target, MouseEventArgs& c) { a.OnRightClick2D(target, c, true); },
        [](BodyArea& a, MouseEventArgs& c) { a.OnRightClick3D(c, true); });
}

// Middle click and middle drag differ only in 2D; both reach OnMiddleButton3D in 3D.
void DataSynk::OnMiddleClick(MouseEventArgs& e) {
    Route(
        *this, e, [](BodyArea& a, const auto& target, MouseEventArgs& c) { a.OnMiddleClick2D(target, c); },
        [](BodyArea& a, MouseEventArgs& c) { a.OnMiddleButton3D(c); });
}

void DataSynk::OnLeftDrag(MouseEventArgs& e) {
    // The 2D left drag takes the whole orientation, not just the slice normal. The copy is taken
    // once, before the handler runs.
    const glm::dmat4 orientation = orientation2D_;
    Route(
        *this, e,
        [&](BodyArea& a, const auto& target, MouseEventArgs& c) { a.OnLeftDrag2D(target, c, orientation, true); },
        [](BodyArea& a, MouseEventArgs& c) { a.OnLeftDrag3D(c, true); });
}

void DataSynk::OnRightDrag(MouseEventArgs& e) {
    const glm::dvec4 normal = GetSliceNormal();
    Route(
        *this, e, [&](BodyArea& a, const auto& target, MouseEventArgs& c) { a.OnRightDrag2D(target, c, normal); },
        [](BodyArea& a, MouseEventArgs& c) { a.OnRightDrag3D(c); });
}

void DataSynk::OnMiddleDrag(MouseEventArgs& e) {
    Route(
        *this, e, [](BodyArea& a, const auto& target, MouseEventArgs& c) { a.OnMiddleDrag2D(target, c); },
        [](BodyArea& a, MouseEventArgs& c) { a.OnMiddleButton3D(c); });
}

void DataSynk::OnMouseWheel(MouseEventArgs& e) {
    const glm::dvec4 normal = GetSliceNormal();
    Route(
        *this, e,
        [&](BodyArea& a, const auto& target, MouseEventArgs& c) { a.OnMouseWheel2D(target, c, normal, true); },
        [](BodyArea& a, MouseEventArgs& c) { a.OnMouseWheel3D(c); });
}

// Keeps the scene mouse handlers in step with the area: a null area withdraws them, a new area
// replaces them, and the area already hooked keeps them. The cameras are set on every call with an
// area, before the check that may return early.
void DataSynk::EquipMouse(const std::shared_ptr<BodyArea>& area) {
    if (area) area->SetSceneCameras(Camera::FindOrInsert("MainView"), Camera::FindOrInsert("Camera2D"));
    if (!area) {
        if (hooked_) SetSceneMouseHandlers({});
        hooked_ = false;
        hookedArea_.reset();
        return;
    }
    // An expired hookedArea_ locks to null and so never equals a live area, which means a new area
    // gets fresh handlers even if it reuses the old address.
    if (hooked_ && hookedArea_.lock() == area) return;
    // The hook holds the body area weakly: a texture viewer never keeps a
    // body area alive after the controller let it go.
    const std::weak_ptr<BodyArea> weak = area;
    SceneMouseHandlers handlers;
    // Once the area is gone the lock fails and the event is ignored. Unlike Route, these handlers
    // call the 3D side directly, without looking at Enabled2D or Enabled3D.
    handlers.onMouseMove3D = [weak](MouseEventArgs& e) {
        if (const std::shared_ptr<BodyArea> a = weak.lock()) a->OnMouseMove3D(e, true);
    };
    handlers.onRightDrag3D = [weak](MouseEventArgs& e) {
        if (const std::shared_ptr<BodyArea> a = weak.lock()) a->OnRightDrag3D(e);
    };
    handlers.onMouseWheel3D = [weak](MouseEventArgs& e) {
        if (const std::shared_ptr<BodyArea> a = weak.lock()) a->OnMouseWheel3D(e);
    };
    SetSceneMouseHandlers(std::move(handlers));
    hookedArea_ = area;
    hooked_ = true;
}
