#pragma once
// A view of the scene controller's 3D scene, embedded in a form: the update
// pass renders the body area through the camera "MainView" into a
// framebuffer of the given name (four colour attachments at the viewport
// cell's pixel size), the draw pass shows that picture letterboxed in the
// control, and the mouse reaches the body area's 3D handlers with the
// control's rectangle stretched over the whole cell. Views given the same
// framebuffer name share one framebuffer. It renders in the update after a
// frame in which it was drawn. The view may hold one volume (weakly).
//
// Threads: updates and draws on the main thread, the mouse handlers on the
// mouse input thread.
#include <atomic>
#include <memory>

#include "gui/controls/Control.h"
#include "volume/data/BasicVolumeTexture.h"

class BodyArea3DView : public Control, public BasicVolumeTextureProtector {
public:
    // Border drawn.
    BodyArea3DView(String name, int top, int left, int width, int height, String framebufferName);
    ~BodyArea3DView() override;

    void OnUpdate() override;
    void OnDraw() override;
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;
    void OnMouseWheel(MouseEventArgs& e) override;

    // The event's position within the control as GUI units of the viewport
    // cell; the whole control maps onto the whole cell although the picture
    // is letterboxed.
    MouseEventArgs ToViewportEvent(const MouseEventArgs& e) const;
    bool IsRenderRequested() const { return renderRequest_; }

    const String framebufferName;
    // Passed to the body area's handlers; the volume form clears it for its
    // preview.
    std::atomic<bool> primary{true};

private:
    // Calls the body area's handler with the converted event, when the
    // event is free and the body area exists.
    template <typename Call>
    void Forward(MouseEventArgs& e, Call call);

    std::atomic<bool> renderRequest_{false};
};

std::shared_ptr<BodyArea3DView> MakeBodyArea3DView(const char* name, int top, int left, int width, int height,
                                                   const char* framebufferName);
