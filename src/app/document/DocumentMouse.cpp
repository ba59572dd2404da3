// The document's mouse handlers: the events no form took reach them through
// the root's miss step and go on to the scene controller, the DataSynk,
// while the scene takes input. Mouse input thread: the form slots and the
// document's flags are read without a lock, and nothing here calls GL.
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/SceneMouseEvent.h"
#include "app/document/FormGlobals.h"
#include "app/document/GLDocument.h"
#include "platform/input/Cursors.h"
#include "volume/elements/Element.h"
#include "vr/runtime/VRWrapper.h"

namespace {

// The scene controller when it holds a body area.
std::shared_ptr<DataSynk> AvailableScene() {
    std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    return synk && synk->GetBodyArea() ? synk : nullptr;
}

// Both forms exist and neither is shown: they take the whole screen's input
// while they are.
bool AlignmentAndVolumeFormsHidden() {
    const Control::ControlPtr keyAlign = TheKeyAlignForm.Get(), volume = TheVolumeForm.Get();
    return keyAlign && volume && keyAlign->IsHidden() && volume->IsHidden();
}

}  // namespace

void GLDocument::DeliverMiss(MouseEventArgs& e) {
    // The root is hit everywhere; BringToFront has nothing to do for it.
    if (e.type == MouseEventType::Move)
        OnMouseMove(e);
    else
        DispatchByType(e);
}

void GLDocument::ForwardToScene(MouseEventArgs& e, void (Control::*handler)(MouseEventArgs&), bool clickOnly) {
    if (!AlignmentAndVolumeFormsHidden() || e.consumed || !SceneInput) return;
    // The release that ends a drag is no click.
    if (clickOnly && e.wasDrag) return;
    if (const std::shared_ptr<DataSynk> synk = AvailableScene()) {
        // The body area reads the buttons of the event that set a click.
        SetLastSceneMouseEvent(e);
        ((*synk).*handler)(e);
    }
}

void GLDocument::OnMouseMove(MouseEventArgs& e) {
    platform::SetMouseCursor(platform::kArrowCursor);
    if (const std::shared_ptr<DataSynk> synk = AvailableScene()) {
        if (e.consumed) {
            platform::SetMouseCursor(platform::kArrowCursor);
            return;
        }
        if (SceneInput) {
            SetLastSceneMouseEvent(e);
            synk->OnMouseMove(e);
        }
    }
    if (!e.consumed && SceneInput) Element::ClearHighlights(true);
    platform::SetMouseCursor(platform::kArrowCursor);
}

void GLDocument::OnLeftClick(MouseEventArgs& e) { ForwardToScene(e, &Control::OnLeftClick, true); }
void GLDocument::OnRightClick(MouseEventArgs& e) { ForwardToScene(e, &Control::OnRightClick, false); }
void GLDocument::OnLeftDrag(MouseEventArgs& e) { ForwardToScene(e, &Control::OnLeftDrag, false); }
void GLDocument::OnRightDrag(MouseEventArgs& e) { ForwardToScene(e, &Control::OnRightDrag, false); }
void GLDocument::OnMouseWheel(MouseEventArgs& e) { ForwardToScene(e, &Control::OnMouseWheel, false); }

void GLDocument::AfterMouseEvent(MouseEventArgs& e) {
    // The event went to a form when the root found a control of its own
    // under the pointer; a miss leaves the document itself there.
    const ControlPtr over = GetMouseOver();
    const bool onForm = e.consumed && over && over != GetShared() && over != backgroundControl.Get();
    const bool left = onForm && pointerOnScene_;
    pointerOnScene_ = !onForm;
    if (!SceneInput || GetVRWrapper()) return;
    if (!e.consumed) {
        Element::ClearHighlights(true);
        return;
    }
    // The structure the pointer hovered in the scene stays lit, but its name
    // no longer follows the pointer over the form. Only on the way in: a
    // structure link clicked on the form names its structure there.
    if (left) Element::ClearHighlightText();
}
