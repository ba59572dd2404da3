// Mouse dispatch, z order, clicks, key presses and the mouse-over control.
// OnMouseEvent runs on the mouse input thread: nothing here calls GL.
#include "foundation/time/Clock.h"
#include "gui/controls/Control.h"
#include "gui/controls/MouseThread.h"

void Control::OnMouseEvent(MouseEventArgs& e) { DeliverMouseEvent(e, true); }

void Control::DeliverMouseEvent(MouseEventArgs& e, bool keepDragStart) {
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
    if (keepDragStart && e.dragStart) dragStartEvent = e;
    DispatchByType(e);
}

void Control::DispatchByType(MouseEventArgs& e) {
    using Handler = void (Control::*)(MouseEventArgs&);
    // A release counts only on the control. It ends a drag when the previous
    // event was one: the drag handler then sees it once more, button up.
    const auto release = [&](Handler drag, Handler click) {
        if (HitTest(e)) (this->*(e.wasDrag ? drag : click))(e);
    };
    switch (e.type) {
        case MouseEventType::LeftRelease:
            return release(&Control::OnLeftDrag, &Control::OnLeftClick);
        case MouseEventType::RightRelease:
            return release(&Control::OnRightDrag, &Control::OnRightClick);
        case MouseEventType::MiddleRelease:
            return release(&Control::OnMiddleDrag, &Control::OnMiddleClick);
        case MouseEventType::LeftDrag:
            return OnLeftDrag(e);
        case MouseEventType::RightDrag:
            return OnRightDrag(e);
        case MouseEventType::MiddleDrag:
            return OnMiddleDrag(e);
        case MouseEventType::Wheel:
            return OnMouseWheel(e);
        default:
            return;
    }
}

// The mouse input thread brings a pressed control forward while the main
// thread may be in the middle of a frame: it takes the child-list lock, which
// the frame holds only to copy a list, and never the draw lock, which the
// frame holds through its drawing. The lists change under one hold of the
// list lock, so no list is seen half changed; a frame that copied some
// lists before it and some after shows the old order for that one frame.
void Control::BringToFront() {
    const ControlPtr document = GetLockedDocument();
    if (!document) return;
    const ControlPtr self = GetShared();
    std::lock_guard lists(ChildListLock);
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
