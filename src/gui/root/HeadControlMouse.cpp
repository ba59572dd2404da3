// Finding the control that receives a mouse event and delivering it there
// and up through its ancestors. Mouse input thread: nothing here calls GL.
#include "gl/view/Viewport.h"
#include "gui/controls/MouseThread.h"
#include "gui/root/HeadControl.h"

namespace {

bool IsPositionalType(std::int32_t type) {
    return type == MouseEventType::Move || type == MouseEventType::LeftRelease ||
           type == MouseEventType::RightRelease || type == MouseEventType::Wheel;
}

// The control itself when none of its descendants is under the point: a
// modal control or an open menu keeps every click, even outside it.
Control::ControlPtr FoundOrSelf(const Control::ControlPtr& control, const MouseEventArgs& e) {
    Control::ControlPtr found = control->GetControlAt(e);
    return found ? found : control;
}

}  // namespace

MouseEventArgs HeadControl::ToGuiUnits(MouseEventArgs e) {
    e.x /= GL::GetCellScaleX();
    e.y /= GL::GetCellScaleY();
    return e;
}

MouseEventArgs HeadControl::ToWindowPixels(MouseEventArgs e) {
    e.x *= GL::GetCellScaleX();
    e.y *= GL::GetCellScaleY();
    return e;
}

Control::ControlPtr HeadControl::FindControlAt(const ControlPtr& current, const MouseEventArgs& e) {
    if (const ControlPtr modal = modalControl.Get()) return FoundOrSelf(modal, e);
    if (const ControlPtr menu = GetOpenMenu()) return FoundOrSelf(menu, e);
    // An open list keeps every event, also beyond its ancestors' edges.
    if (const ControlPtr list = GetOpenList()) return list;
    if (IsPositionalType(e.type) && !e.wasDrag) return GetControlAt(e);
    // Drags, middle releases and the release that ends a drag stay with the
    // control they began on.
    return current;
}

void HeadControl::OnMouseEvent(MouseEventArgs& e) {
    MouseHandlerScope handlers;
    const MouseEventArgs gui = ToGuiUnits(e);
    SetCurrentMouseEvent(gui);

    const ControlPtr over = GetMouseOver();
    const ControlPtr target = FindControlAt(over, gui);
    e.consumed = false;

    // The change is announced here and once more by SetMouseOver; handlers
    // therefore must not toggle state on entering or leaving.
    if (target != over) {
        if (over) {
            over->OnMouseLeave();
        } else if (const ControlPtr background = backgroundControl.Get()) {
            background->OnMouseLeave();
        }
        if (target) target->OnMouseEnter();
    }
    SetMouseOver(target);

    const ControlPtr self = GetShared();
    if (target && target != self) {
        const ControlPtr menu = GetOpenMenu();
        Chain chain;
        GetAncestors(menu ? menu : self, target, chain);
        if (chain.empty()) chain.push_back(target);
        for (const ControlPtr& c : chain) {
            if (c == self) continue;
            MouseEventArgs ev = ToDescendantEvent(gui, chain, c);
            c->OnMouseEvent(ev);
            e.consumed = e.consumed || ev.consumed;
            if (ev.consumed) break;
        }
        return;
    }
    MouseEventArgs copy = gui;
    DeliverMiss(copy);
    e.consumed = e.consumed || copy.consumed;
}

void HeadControl::DeliverMiss(MouseEventArgs& e) {
    // A miss goes straight to the scene, never to the root's own handlers.
    if (const ControlPtr background = backgroundControl.Get()) background->OnMouseEvent(e);
}
