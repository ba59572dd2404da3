// The slice views' mouse handlers: hover and pick the structures cut by the
// slice, place the click position (the crosshair that selects the slice),
// draw freehand strokes and area-of-interest outlines, pan, rotate and zoom
// the 2D view, and step through the slices.
#include <algorithm>
#include <mutex>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/SceneMouseSteps.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/controls/TreeState.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementSignals.h"

using scenemouse::EmitPointerSignals;

// Shared by all body areas. While false, HighlightPicked highlights just the first of the picked
// elements.
std::atomic<bool> BodyArea::MultipleHighlight{false};

namespace {

// The event's position as a world point.
glm::dvec4 PositionOf(const MouseEventArgs& e) { return {e.x, e.y, e.z, 1.0}; }

// The zoom's limits and the 2D rotation's, in degrees.
constexpr float SmallestZoom = 0.5f;
constexpr float LargestZoom = 32.0f;
constexpr double LargestRotation = 90.0;

}  // namespace

// Returns false on an empty pick, which also keeps front() from being called on an empty vector.
bool BodyArea::HighlightPicked(const std::vector<Element*>& picked) {
    if (picked.empty()) return false;
    if (MultipleHighlight)
        Element::HighlightMany(picked);
    else
        Element::Highlight(picked.front(), true, true);
    return true;
}

// The hover position follows the pointer even when the event is already consumed or picking is
// off. After that the first taker wins: signal listeners, then the area of interest, then drawing,
// then element picking.
void BodyArea::OnMouseMove2D(const FrameBufferPointer& target, MouseEventArgs& e, const glm::dvec4& normal,
                             bool pick) {
    SetHoverPosition(PositionOf(e));
    if (e.consumed || !pick) return;
    // The steps below mark this copy, and the last line folds its consumed flag back into the
    // caller's event.
    MouseEventArgs copy = e;
    const glm::dvec4 t = WorldToTemplate(PositionOf(e));
    const CurrentDrawSettings settings = CurrentSettings.Copy();
    scenemouse::ArrowCursor();
    if (!copy.consumed) Element::ClearHighlights(true);
    EmitPointerSignals(copy, GetHoverPosition());
    if (!copy.consumed && settings.EnabledAOI) {
        Element::ClearHighlights(true);
        // A move with the button up while an outline is still open means the button has been let
        // go, so the outline is closed here.
        if (!copy.leftButton && IsAreaOfInterestStroke()) {
            FinishAreaOfInterest(normal);
            copy.consumed = true;
        }
    }
    // Ending the stroke does not consume the event, so hovering over elements still works in draw
    // mode while the button is up.
    if (!copy.consumed && settings.EnabledDrawMode && !copy.leftButton) {
        std::lock_guard hold(drawingLockA_);
        drawingA_.EndStroke();
    }
    // The press arrives as a move with the button just down: it is the
    // stroke's first point, however late the first drag event comes.
    if (!copy.consumed && settings.EnabledDrawMode && !settings.EnabledAOI && scenemouse::IsLeftPress(copy)) {
        Element::ClearHighlights(true);
        StrokeDrawingA(copy, t);
        copy.consumed = true;
    }
    if (!copy.consumed) {
        const std::vector<Element*> picked = PickNear2D(target, t);
        if (!picked.empty()) {
            // If the front element is already highlighted, the highlights are left as they are;
            // the hover signal goes out either way.
            if (!picked.front()->highlighted) {
                Element::ClearHighlights(true);
                HighlightPicked(picked);
            }
            Element::SignalHover(picked.front(), copy);
        }
    }
    e.consumed = e.consumed || copy.consumed;
}

// Moves both the click and the hover position before testing consumed, so the crosshair follows
// even a click that a control has taken. The event then goes to the signal listeners, and after
// them either to picking or to the outline.
void BodyArea::OnLeftClick2D(const FrameBufferPointer& target, MouseEventArgs& e, const glm::dvec4& normal,
                             bool pick) {
    // The template point as the picture showed it: a click may recentre
    // the view.
    const glm::dvec4 t = WorldToTemplate(PositionOf(e));
    SetClickPosition(PositionOf(e));
    SetHoverPosition(PositionOf(e));
    if (e.consumed || !pick) return;
    MouseEventArgs copy = e;
    EmitPointerSignals(copy, GetClickPosition());
    if (!copy.consumed) {
        // With the area of interest enabled a plain click belongs to the outline; holding a
        // modifier lets the click pick elements instead.
        if (!CurrentSettings.Copy().EnabledAOI || scenemouse::ModifierHeld(e)) {
            const std::vector<Element*> picked = PickNear2D(target, t);
            if (!picked.empty()) {
                Element::ClearHighlights(true);
                HighlightPicked(picked);
                Element::SignalPressed(picked.front(), copy);
            }
        } else {
            Element::ClearHighlights(true);
            // Button down opens the outline with its first point. Button up with leftChanged set
            // is the release, which closes an open outline.
            if (copy.leftButton) {
                SetAreaOfInterestStroke(true);
                AddAreaOfInterestPoint(glm::vec3(t));
            } else if (copy.leftChanged && IsAreaOfInterestStroke()) {
                FinishAreaOfInterest(normal);
            }
            copy.consumed = true;
        }
    }
    // A click leaves nothing highlighted: the pressed signal carries the
    // selection.
    scenemouse::ArrowCursor();
    Element::ClearHighlights(true);
    e.consumed = e.consumed || copy.consumed;
}

// Picks and signals like the left click, but with the released signal and no drawing modes. If a
// listener consumes that signal, the picked elements stay highlighted; otherwise the highlights
// are cleared.
void BodyArea::OnRightClick2D(const FrameBufferPointer& target, MouseEventArgs& e, bool pick) {
    const glm::dvec4 t = WorldToTemplate(PositionOf(e));
    SetClickPosition(PositionOf(e));
    SetHoverPosition(PositionOf(e));
    if (e.consumed || !pick) return;
    MouseEventArgs copy = e;
    const std::vector<Element*> picked = PickNear2D(target, t);
    if (!picked.empty()) {
        Element::ClearHighlights(true);
        HighlightPicked(picked);
        Element::SignalReleased(picked.front(), copy);
    }
    if (!copy.consumed) {
        scenemouse::ArrowCursor();
        Element::ClearHighlights(true);
    }
    e.consumed = e.consumed || copy.consumed;
}

// When picking is on, an unconsumed drag goes to the first mode that fits: outline, freehand
// stroke, then pan. A drag nobody takes moves the click position, so the crosshair follows the
// pointer, also when picking is off.
void BodyArea::OnLeftDrag2D(const FrameBufferPointer&, MouseEventArgs& e, const glm::dmat4& view, bool pick) {
    SetHoverPosition(PositionOf(e));
    if (e.consumed) return;
    MouseEventArgs copy = e;
    if (pick) {
        const glm::dvec4 t = WorldToTemplate(PositionOf(e));
        const CurrentDrawSettings settings = CurrentSettings.Copy();
        EmitPointerSignals(copy, PositionOf(e));
        if (!copy.consumed) {
            if (settings.EnabledAOI) {
                Element::ClearHighlights(true);
                // Points are added while the button is down; the first drag event with it up
                // closes the outline.
                if (copy.leftButton) {
                    AddAreaOfInterestPoint(glm::vec3(t));
                    SetAreaOfInterestStroke(true);
                } else if (IsAreaOfInterestStroke()) {
                    // Row 2 of the column-major view matrix.
                    FinishAreaOfInterest(glm::dvec4(view[0][2], view[1][2], view[2][2], 0.0));
                }
                copy.consumed = true;
            } else if (settings.EnabledDrawMode && (copy.leftButton || copy.leftChanged)) {
                Element::ClearHighlights(true);
                StrokeDrawingA(copy, t);
                copy.consumed = true;
            } else if (settings.Enabled2D && GetMouseOverControl() && GetMouseOverControl() == GetLockedDocument()) {
                // Pan: only a drag on the scene itself, not over a form.
                CurrentSettings.Update([&copy](CurrentDrawSettings& s) {
                    // Adds to the stored value inside Update rather than to the settings copied
                    // earlier, so a change made in between is kept: an offset of 10 and a dx of 3
                    // give 13.
                    s.Translate2D.x += copy.dx;
                    s.Translate2D.y += copy.dy;
                });
                copy.consumed = true;
            }
        }
    }
    if (!copy.consumed) SetClickPosition(PositionOf(e));
    e.consumed = e.consumed || copy.consumed;
}

void BodyArea::OnRightDrag2D(const FrameBufferPointer&, MouseEventArgs& e, const glm::dvec4& step) {
    SetHoverPosition(PositionOf(e));
    if (e.consumed || CurrentSettings.Copy().Enabled3D || e.dy == 0.0) return;
    // Each event moves one step whatever the size of dy; only its sign picks the direction. A
    // purely sideways drag was turned away above.
    StepClickPosition(e.dy > 0.0 ? step : -step);
    e.consumed = true;
}

void BodyArea::OnMiddleDrag2D(const FrameBufferPointer&, MouseEventArgs& e) {
    if (e.consumed) return;
    // The local shared pointer keeps the camera alive during the call, even if another one is set
    // meanwhile.
    const std::shared_ptr<Camera> camera = camera2D_.Get();
    if (!camera) return;
    MouseEventArgs reversed = e;
    reversed.dx = -reversed.dx;
    reversed.dy = -reversed.dy;
    camera->OnMouseDrag(reversed);
}

void BodyArea::OnMiddleClick2D(const FrameBufferPointer&, MouseEventArgs&) {}

// The event goes to one action, tested in this order: rotate with Control held, scroll slices,
// zoom the 2D view, step the click position. With picking off, only stepping remains, and only
// while the 2D mode is off.
void BodyArea::OnMouseWheel2D(const FrameBufferPointer&, MouseEventArgs& e, const glm::dvec4& step, bool pick) {
    SetHoverPosition(PositionOf(e));
    if (e.consumed) return;
    ElementHighlightChanged()();
    const double w = e.wheel;
    const CurrentDrawSettings settings = CurrentSettings.Copy();
    const auto stepClick = [&] { StepClickPosition(w > 0.0 ? step : -step); };
    if (!pick) {
        if (!settings.Enabled2D) {
            stepClick();
            e.consumed = true;
        }
        return;
    }
    if (scenemouse::ControlHeld(e)) {
        const double degrees = w * (scenemouse::ShiftHeld(e) ? 5.0 : 1.0);
        CurrentSettings.Update([degrees](CurrentDrawSettings& s) {
            // One degree per wheel unit, or five with Shift, held within the limits: 88 degrees
            // plus 5 gives 93, which is stored as 90.
            s.Rotate2DDegrees = std::clamp(s.Rotate2DDegrees + degrees, -LargestRotation, LargestRotation);
        });
        e.consumed = true;
    } else if (settings.EnableMouseScroll) {
        // The comparison is exact: only a step of precisely one along z moves by scan slices, and
        // any other step is added to the click position.
        if (step == glm::dvec4(0.0, 0.0, 1.0, 0.0)) {
            if (w > 0.0)
                NextScanSlice();
            else
                PreviousScanSlice();
        } else {
            stepClick();
        }
        e.consumed = true;
    } else if (settings.Enabled2D && w != 0.0) {
        const bool fine = scenemouse::ShiftHeld(e);
        CurrentSettings.Update([w, fine](CurrentDrawSettings& s) {
            const float z = s.Zoom2D.z;
            const float sign = w > 0.0 ? 1.0f : -1.0f;
            // Zoom changes by a fifth of its current value, or a twenty-fifth with Shift, and only
            // the wheel's sign counts. From 10, one notch up gives 12, or 10.4 with Shift; from 30
            // it would give 36 and stops at 32. Up and then down does not return exactly: 10 goes
            // to 12, then to 9.6.
            s.Zoom2D.z = std::clamp(float(z + sign * z / (fine ? 25.0f : 5.0f)), SmallestZoom, LargestZoom);
        });
        e.consumed = true;
    } else if (!settings.Enabled2D) {
        stepClick();
        e.consumed = true;
    }
}
