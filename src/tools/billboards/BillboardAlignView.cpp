/*
 * Turns mouse gestures and handle drags into changes of one billboard placement. Each gesture
 * hands a small change to Edit, which applies it to the working copy and passes the whole copy on
 * to the element under one lock. GetFocusPoint reads the same copy, so the slice follows the
 * edits. The right-click, drag and wheel handlers skip an event already consumed and mark those
 * they use.
 */
#include "tools/billboards/BillboardAlignView.h"

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "gui/widgets/PictureButtons.h"
#include "volume/elements/Element.h"

BillboardAlignView::BillboardAlignView(String viewName, const glm::dmat4& planeMatrix, bool flipped,
                                       bool negatedNormal)
    : HandleAlignView(std::move(viewName), planeMatrix, flipped, negatedNormal) {
    // The view owns the handles and ends these connections before it goes.
    std::size_t next = 0;
    // Each call fills two slots, drag and right click, so the five handles use up the 10 of
    // connections_; a sixth handle needs a larger array.
    const auto connect = [&](const std::shared_ptr<DragButton>& button, BillboardHandle handle) {
        connections_[next++] = button->drag.connect([this, handle](std::shared_ptr<DragButton>, MouseEventArgs& e) {
            const bool flipped = flip;
            Edit([&](BillboardPlacement& p) { DragHandle(p, handle, e.dx, e.dy, flipped); });
        });
        connections_[next++] = button->rightClick.connect([this, handle](std::shared_ptr<DragButton>, MouseEventArgs&) {
            Edit([&](BillboardPlacement& p) { ResetHandle(p, handle); });
        });
    };
    connect(rotateRight, BillboardHandle::RotateRight);
    connect(resizeLeft, BillboardHandle::ResizeLeft);
    connect(resizeRight, BillboardHandle::ResizeRight);
    connect(resizeTop, BillboardHandle::ResizeTop);
    connect(resizeBottom, BillboardHandle::ResizeBottom);
}

BillboardAlignView::~BillboardAlignView() {
    for (boost::signals2::scoped_connection& connection : connections_) connection.disconnect();
}

// The lock spans both steps, so edits from two threads reach the element in the order they changed
// the copy. The mutex is not recursive: a change must not call GetPlacement, GetElement or Edit.
template <typename Change>
void BillboardAlignView::Edit(Change change) {
    std::lock_guard hold(lock_);
    change(working_);
    ApplyPlacement(element_, working_);
}

void BillboardAlignView::SetElement(Element* element) {
    std::lock_guard hold(lock_);
    element_ = element;
    if (element) working_ = ReadPlacement(element);
}

Element* BillboardAlignView::GetElement() const {
    std::lock_guard hold(lock_);
    return element_;
}

BillboardPlacement BillboardAlignView::GetPlacement() const {
    std::lock_guard hold(lock_);
    return working_;
}

// Turns the view alone; the orientation in the working copy stays as it was.
void BillboardAlignView::SetPlane(const glm::dmat4& planeMatrix, bool flipped, bool negatedNormal) {
    SetOrientation(planeMatrix);
    flip = flipped;
    negateNormal = negatedNormal;
}

void BillboardAlignView::OnUpdate() {
    BodyArea2DView::OnUpdate();
    if (!hidden) PlaceHandles();
}

void BillboardAlignView::OnLeftClick(MouseEventArgs&) {}

void BillboardAlignView::OnRightClick(MouseEventArgs& e) {
    if (e.consumed) return;
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return;
    // Worked out before Edit, so the lock is not held during the conversion.
    const glm::dvec3 origin(area->WorldToTemplate(glm::dvec4(0.0, 0.0, 0.0, 1.0)));
    Edit([&](BillboardPlacement& p) { p.offset = origin; });
    e.consumed = true;
}

void BillboardAlignView::OnLeftDrag(MouseEventArgs& e) {
    if (e.consumed) return;
    // The sign is changed in the event itself, so whoever reads it afterwards sees the negated dy.
    if (flip) e.dy = -e.dy;
    // At zoom 2 a dx of 12 gives 12 / 2 / 6 = 1 template unit along the horizontal axis.
    const glm::dvec3 move = DragOffset(GetHorizontalAxis(), GetVerticalAxis(), e.dx, e.dy, zoom);
    Edit([&](BillboardPlacement& p) { p.offset += move; });
    e.consumed = true;
}

void BillboardAlignView::OnRightDrag(MouseEventArgs& e) {
    if (e.consumed) return;
    // Only the sign of dy counts: -1 and -20 both move the picture by one step.
    const glm::dvec3 step = StepAlongNormal(GetSliceOrigin(), e.dy < 0);
    Edit([&](BillboardPlacement& p) { p.offset += step; });
    e.consumed = true;
}

void BillboardAlignView::OnMouseWheel(MouseEventArgs& e) {
    if (e.consumed) return;
    const glm::dvec3 step = StepAlongNormal(GetSliceOrigin(), e.wheel > 0);
    Edit([&](BillboardPlacement& p) { p.offset += step; });
    e.consumed = true;
}

glm::dvec4 BillboardAlignView::GetFocusPoint() {
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return glm::dvec4(0.0);
    return area->TemplateToWorld(glm::dvec4(GetPlacement().offset, 1.0));
}
