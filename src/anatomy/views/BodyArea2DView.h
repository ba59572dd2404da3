#pragma once
// A view of one slice plane of the scene controller's body area, embedded in
// a form: the update pass renders the slice into a framebuffer named like
// the control (two colour attachments at the control's size), the draw pass
// shows that picture, and the mouse reaches the body area's 2D handlers in
// body-area coordinates. It renders in the update after a frame in which it
// was drawn, so a hidden view stops rendering. While the scene controller or
// its body area is missing the view renders nothing new and ignores the
// mouse. The view may hold one volume (weakly) that the slice then shows
// alone.
//
// Threads: updates and draws on the main thread, the mouse handlers on the
// mouse input thread. The bounds the update sets and the handlers read are
// guarded; the flags are atomics.
#include <atomic>
#include <mutex>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "gui/controls/Control.h"
#include "volume/data/BasicVolumeTexture.h"

class BodyArea2DView : public Control, public BasicVolumeTextureProtector {
public:
    // The view's 2D extent about its centre: y grows downwards unless the
    // view is flipped.
    struct Bounds {
        double left = 0.0;
        double right = 1.0;
        double bottom = 0.0;
        double top = 1.0;
        bool operator==(const Bounds&) const = default;
    };

    // Zero geometry (the embedding form lays it out), border drawn. The
    // orientation's rows are the plane's horizontal and vertical axes and
    // its normal.
    BodyArea2DView(String name, const glm::dmat4& orientation, bool flip, bool negateNormal);
    ~BodyArea2DView() override;

    void OnUpdate() override;
    void OnDraw() override;
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;
    void OnMouseWheel(MouseEventArgs& e) override;
    // The body area's click position, or (0, 0, 0, 0) without a body area.
    virtual glm::dvec4 GetFocusPoint();

    // The orientation's third row (w = 0), negated with the negate-normal
    // flag.
    glm::dvec4 GetSliceOrigin() const;
    // The orientation's first and second rows (w = 0): the plane's
    // horizontal and vertical axes in body-area coordinates.
    glm::dvec4 GetHorizontalAxis() const;
    glm::dvec4 GetVerticalAxis() const;
    // The event relative to the control's centre, y negated when flipped.
    MouseEventArgs ToViewCoordinates(const MouseEventArgs& e) const;
    // The event's position on the slice plane in body-area coordinates, at
    // the focus point's depth; the origin when that is not a number.
    MouseEventArgs ToBodyAreaEvent(const MouseEventArgs& e);
    // (0, 1, 0, 1) until the first update.
    Bounds GetBounds() const;
    // The plane the view looks through; a view that follows a billboard
    // changes it from the mouse input thread while the main thread renders.
    glm::dmat4 GetOrientation() const;
    void SetOrientation(const glm::dmat4& orientationMatrix);
    // Whether the next update renders the slice.
    bool IsRenderRequested() const { return renderRequest_; }

    std::atomic<bool> flip;
    std::atomic<bool> negateNormal;
    // Passed to the body area's rendering and handlers; the volume form
    // clears it for its previews.
    std::atomic<bool> primary{true};
    // The view's zoom factor: 1 from construction; the alignment gestures
    // divide their moves by it.
    std::atomic<double> zoom{1.0};

private:
    // Calls the body area's handler with the framebuffer and the converted
    // event, when the event is free and both exist.
    template <typename Call>
    void Forward(MouseEventArgs& e, Call call);

    std::atomic<bool> renderRequest_{false};
    mutable std::mutex boundsLock_;
    Bounds bounds_;
    mutable std::mutex orientationLock_;
    glm::dmat4 orientation_;
};
