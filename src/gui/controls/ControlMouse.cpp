// Mouse dispatch, z order, clicks, key presses and the mouse-over control.
// OnMouseEvent runs on the mouse input thread: nothing here calls GL.
#include "foundation/time/Clock.h"
#include "gui/controls/Control.h"
#include "gui/controls/MouseThread.h"

void Control::OnMouseEvent(MouseEventArgs& e) {
    if (e.consumed) return;
    MouseHandlerScope handlers;
    const bool reached = !hidden && (IsMouseOver() || HitTest(e));
    if (!reached) return;
    if (disabled) {
        // A disabled control still offers its context menu.
        if (e.type == MouseEventType::RightRelease)
            OnRightClick(e);
        else if (e.type == MouseEventType::RightDrag)
            OnRightDrag(e);
        return;
    }
    if (e.type == MouseEventType::Move) {
        OnMouseMove(e);
        return;
    }
    BringToFront();
    if (e.dragStart) dragStartEvent = e;
    DispatchByType(e);
}

void Control::DispatchByType(MouseEventArgs& e) {
    switch (e.type) {
        // A release ends a drag when the previous event was one: the drag
        // handler then sees it once more, with the button up.
        case MouseEventType::LeftRelease:
            if (!HitTest(e)) return;
            e.wasDrag ? OnLeftDrag(e) : OnLeftClick(e);
            return;
        case MouseEventType::RightRelease:
            if (!HitTest(e)) return;
            e.wasDrag ? OnRightDrag(e) : OnRightClick(e);
            return;
        case MouseEventType::MiddleRelease:
            if (!HitTest(e)) return;
            e.wasDrag ? OnMiddleDrag(e) : OnMiddleClick(e);
            return;
        case MouseEventType::LeftDrag:
            OnLeftDrag(e);
            return;
        case MouseEventType::RightDrag:
            OnRightDrag(e);
            return;
        case MouseEventType::MiddleDrag:
            OnMiddleDrag(e);
            return;
        case MouseEventType::Wheel:
            OnMouseWheel(e);
            return;
        default:
            return;
    }
}

void Control::BringToFront() {
    std::lock_guard drawing(DrawLock);
    const ControlPtr document = GetLockedDocument();
    if (!document) return;
    const ControlPtr self = GetShared();
    Chain chain;
    GetAncestors(document, self, chain);
    // Only the parent holds the control, so only the parent's list changes;
    // the ancestors come forward when the event bubbles up to them.
    for (const ControlPtr& ancestor : chain)
        if (ancestor != self) ancestor->MoveToFront(self);
    document->SortChildren(CompareZOrder);
}

void Control::OnMouseEnter() {}
void Control::OnMouseLeave() {}
void Control::OnMouseMove(MouseEventArgs&) {}
void Control::OnLeftClick(MouseEventArgs&) {}
void Control::OnRightClick(MouseEventArgs&) {}
void Control::OnMiddleClick(MouseEventArgs&) {}
void Control::OnLeftDrag(MouseEventArgs&) {}
void Control::OnRightDrag(MouseEventArgs&) {}
void Control::OnMiddleDrag(MouseEventArgs&) {}
void Control::OnMouseWheel(MouseEventArgs&) {}

bool Control::OnKey(int) {
    BringToFront();
    return true;
}

void Control::PerformClick() {
    BringToFront();
    MouseEventArgs e(left + width / 2, top + height / 2, 0);
    OnLeftClick(e);
}

void Control::SetMouseOver(const ControlPtr& control) {
    const ControlPtr old = GetMouseOverControl();
    if (old == control) return;
    if (old) old->OnMouseLeave();
    SetHoverStartTime(MonotonicMilliseconds());
    SetMouseOverControl(control);
    if (control) control->OnMouseEnter();
}
