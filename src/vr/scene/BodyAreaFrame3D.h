#pragma once
// The panel that shows the body area's slice view and lets a controller act
// on it as the mouse acts on the desktop's 2D views: pointing hovers and
// highlights structures, the trigger selects the one under the pointer, the
// touchpad's upper and lower halves step the slice, and the headset's gaze
// hovers and, resting on a structure for a second, selects it. The slice is
// drawn into a framebuffer of its own, 1024 pixels a metre, during the left
// eye's pass; both eyes show that texture.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "foundation/text/String.h"
#include "gl/window/MouseEventArgs.h"
#include "vr/panels/Frame3D.h"

class BodyArea;
class FrameBufferObject;

class BodyAreaFrame3D : public Frame3D {
public:
    BodyAreaFrame3D(Control3D* parent, const glm::mat4& local);

    // The slice pass (left eye only), then the texture. Main thread.
    void DrawContent(const glm::mat4& world) override;
    // Whether the point lies over the panel: its projections onto the
    // bottom and left edges fall within those edges.
    virtual bool ContainsPoint(const glm::vec3& point) const;

    // A pixel position relative to the framebuffer's centre as a point on
    // the slice plane through the click position; unchanged without a
    // scene controller, body area or framebuffer; never NaN.
    MouseEventArgs MapToBodyArea(const MouseEventArgs& e) const;

    // The framebuffer's name; empty draws nothing. Any thread.
    void SetFrameBufferName(const String& name);
    String GetFrameBufferName() const;
    // The slice orientation: rows 0 to 2 are the horizontal axis, the
    // vertical axis and the normal. Set with the flip as one change. Any
    // thread.
    void SetOrientation(const glm::dmat4& view, bool flip);
    void SetViewMatrix(const glm::dmat4& view);
    glm::dmat4 GetViewMatrix() const;
    // The framebuffer's size for the panel: 1024 pixels a metre, capped at
    // the driver's largest texture.
    glm::ivec2 FrameBufferSize() const;
    // Slice passes drawn so far.
    int SlicePassCount() const { return slicePasses_; }

    // The structures are drawn over the slice.
    std::atomic<bool> Overlays{true};

    // The gaze (headset pose) and controller handlers. VR input thread.
    bool HandleRawEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose);
    bool HandleControllerEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                               const vr::VRControllerState001_t& state);

protected:
    void RegisterHandlers() override;

private:
    struct Pointer;
    // The ray of the pose and its hit on the panel; false when it misses.
    bool HitPanel(const vr::TrackedDevicePose_t& pose, glm::vec2& panelPoint) const;
    // The mouse event of a panel point in body coordinates against the
    // previous one; false when the framebuffer, scene controller or body
    // area is missing.
    bool LocatePointer(const glm::vec2& panelPoint, MouseEventArgs& previous, Pointer& pointer) const;
    glm::dvec4 SliceNormal() const;
    void Hover(Pointer& pointer) const;
    void SelectFirstHighlighted() const;
    // The gaze's dwell: true once the highlighted structures have stayed
    // the same for more than a second.
    bool GazeRested();

    mutable std::mutex lock_;
    String frameBufferName_;
    glm::dmat4 view_{1.0};
    std::atomic<int> slicePasses_{0};

    // Input thread only, each handler its own.
    MouseEventArgs previousRaw_;
    MouseEventArgs previousController_;
    std::vector<std::int32_t> gazeHighlights_;
    double gazeHighlightsSince_ = 0.0;
};
