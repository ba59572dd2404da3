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

namespace {

// A left drag in the 3D view draws rather than outlines an area.
bool DrawsIn3D(const CurrentDrawSettings& settings, const MouseEventArgs& e) {
    return settings.EnabledDrawMode && (!settings.EnabledAOI || scenemouse::ModifierHeld(e));
}

}  // namespace

void BodyArea::OnMouseMove3D(MouseEventArgs& e, bool pick) {
    if (!e.consumed && pick) {
        glm::dvec4 hit(0.0);
        if (Element* element = PickElement3D(e, hit)) {
            // The press arrives as a move with the button just down; on a
            // surface in draw mode it is the stroke's first point.
            if (scenemouse::IsLeftPress(e) && DrawsIn3D(CurrentSettings.Copy(), e)) {
                StrokeDrawingA(e, WorldToTemplate(hit));
                e.consumed = true;
                return;
            }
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
        if (settings.EnabledDrawModeErase || scenemouse::ShiftHeld(e)) {
            drawingA_.Erase(glm::vec3(t));
        } else {
            // A press begins a stroke of its own, even when the release of
            // the last one never arrived; the drag's points follow it.
            if (e.leftChanged) drawingA_.EndStroke();
            drawingA_.AddPoint(glm::vec3(t), drawingA_.GetColor(), settings.DrawModeLineWidth);
        }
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
        if (!settings.EnabledAOI || scenemouse::ModifierHeld(e)) {
            if (DrawsIn3D(settings, copy) && (copy.leftButton || copy.leftChanged)) {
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
