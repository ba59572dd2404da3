// The 3D view's mouse handlers: hover and pick structures, place the click
// position on a structure's surface, draw on surfaces, outline areas of
// interest, and hand the camera gestures to the main camera.
#include <mutex>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/SceneMouseSteps.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "volume/elements/Element.h"

using scenemouse::EmitPointerSignals;

void BodyArea::OnMouseMove3D(MouseEventArgs& e, bool pick) {
    if (!e.consumed && pick) {
        glm::dvec4 hit(0.0);
        if (Element* element = PickElement3D(e, hit)) {
            SetHoverPosition(hit);
            Element::ClearHighlights(true);
            Element::Highlight(element, true, false);
            e.consumed = true;
        }
    }
    if (!e.consumed && !CurrentSettings.Copy().Enabled2D && pick) {
        scenemouse::ArrowCursor();
        Element::ClearHighlights(true);
    }
}

void BodyArea::OnLeftClick3D(MouseEventArgs& e, bool pick) {
    if (e.consumed || !pick) return;
    glm::dvec4 hit(0.0);
    Element* element = PickElement3D(e, hit);
    if (!element) return;
    SetClickPosition(hit);
    if (!e.consumed) {
        Element::SignalPressed(element, e);
        if (!e.consumed) {
            // A new pick: the proximity tool names its own nearest structure.
            SetSceneLabel(String());
            EmitPointerSignals(e, hit);
        }
    }
    Element::Highlight(element, true, false);
    e.consumed = true;
}

void BodyArea::OnRightClick3D(MouseEventArgs& e, bool pick) {
    if (e.consumed || !pick) return;
    glm::dvec4 hit(0.0);
    Element* element = PickElement3D(e, hit);
    if (!element) return;
    SetClickPosition(hit);
    Element::SignalReleased(element, e);
    Element::Highlight(element, true, false);
    e.consumed = true;
}

void BodyArea::StrokeDrawingA(const MouseEventArgs& e, const glm::dvec4& t) {
    const CurrentDrawSettings settings = CurrentSettings.Copy();
    std::lock_guard hold(drawingLockA_);
    if (e.leftButton) {
        if (settings.EnabledDrawModeErase || scenemouse::ShiftHeld())
            drawingA_.Erase(glm::vec3(t));
        else
            drawingA_.AddPoint(glm::vec3(t), drawingA_.GetColor(), settings.DrawModeLineWidth);
    } else if (e.leftChanged) {
        drawingA_.EndStroke();
    }
}

void BodyArea::OnLeftDrag3D(MouseEventArgs& e, bool pick) {
    if (e.consumed) return;
    Element* element = nullptr;
    glm::dvec4 hit(0.0);
    if (pick) element = PickElement3D(e, hit);
    MouseEventArgs copy = e;
    if (element && !copy.consumed) {
        const glm::dvec4 t = WorldToTemplate(hit);
        const CurrentDrawSettings settings = CurrentSettings.Copy();
        if (!settings.EnabledAOI || scenemouse::ModifierHeld()) {
            if (settings.EnabledDrawMode && (copy.leftButton || copy.leftChanged)) {
                StrokeDrawingA(copy, t);
                copy.consumed = true;
            } else {
                EmitPointerSignals(copy, hit);
                if (!copy.consumed) SetClickPosition(hit);
            }
        } else {
            // The 3D outline ends on the button's change, without the
            // 2D views' stroke flag.
            if (copy.leftButton)
                AddAreaOfInterestPoint(glm::vec3(t));
            else if (copy.leftChanged)
                FinishAreaOfInterest(glm::dvec4(1.0, 1.0, 1.0, 1.0));
            copy.consumed = true;
        }
    }
    e.consumed = e.consumed || copy.consumed;
}

void BodyArea::OnMiddleButton3D(MouseEventArgs&) {}

void BodyArea::OnRightDrag3D(MouseEventArgs& e) {
    if (e.consumed) return;
    const std::shared_ptr<Camera> camera = mainViewCamera_.Get();
    if (!camera) return;
    TouchInteractionTime();
    camera->OnMouseDrag(e);
}

void BodyArea::OnMouseWheel3D(MouseEventArgs& e) {
    if (e.consumed) return;
    if (const std::shared_ptr<Camera> camera = mainViewCamera_.Get()) camera->OnMouseWheel(e);
}
