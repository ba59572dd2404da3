#pragma once
// The body-area scene in the headset: each eye's picture of the scene is
// drawn into a framebuffer of its own and laid over the whole eye view (the
// frame has no panel of its own). Its input handlers let the headset's gaze
// hover and select structures, move the scene with one controller while its
// trigger is pressed, and turn and scale it while both hands press theirs.
#include <array>
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "foundation/text/String.h"
#include "vr/panels/Frame3D.h"

// The slab test of the segment start + t (end - start), t in [0, 1], against
// the box: the first crossing of a face within the segment (entry before
// exit). A segment wholly inside the box, or one that only touches the
// box's planes beyond its ends, misses.
bool IntersectSegmentBox(const glm::dvec3& start, const glm::dvec3& end, const glm::dvec3& boxMinimum,
                         const glm::dvec3& boxMaximum, glm::dvec3& hit);

// The pattern with "%w", then "%x", "%y" and "%z" replaced by the fourth,
// first, second and third number.
String FormatDVec4(const glm::dvec4& v, const String& pattern);

class VolumeFrame3D : public Frame3D {
public:
    VolumeFrame3D(Control3D* parent, const glm::mat4& local);

    // No panel: border and fill are transparent.
    glm::vec4 GetBorderColor() const override;
    glm::vec4 GetFillColor() const override;
    // The scene's picture lies under every window the eye draws after it.
    bool IsBackdrop() const override { return true; }

    // The scene for the current eye into "HMD3D<eye>", then over the whole
    // eye view. Main thread.
    void DrawContent(const glm::mat4& world) override;
    // One hit (distance in tracking space, this frame) when the device's
    // ray, 10 m long, meets the body area's box. VR input thread.
    Control3DHits Pick(std::int32_t device, const glm::mat4& parentWorld, const glm::vec4& origin,
                       const glm::vec4& direction) override;

    // The handlers; none consumes the pass. VR input thread.
    bool HandleRawEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose);
    bool HandleControllerEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                               const vr::VRControllerState001_t& state);
    bool HandleControllerStates(const vr::TrackedDevicePose_t* poses, const vr::VRControllerState001_t* states);

protected:
    void RegisterHandlers() override;

private:
    // Turns and scales the scene by the change of the hand-to-hand vector;
    // true when the scene changed.
    bool TwoHandStep(std::uint32_t left, const vr::TrackedDevicePose_t& leftPose,
                     const vr::VRControllerState001_t& leftState, std::uint32_t right,
                     const vr::TrackedDevicePose_t& rightPose, const vr::VRControllerState001_t& rightState);

    // Input thread only. Tracking-space points, each with whether the
    // device has been seen: a device's first position has nothing before
    // it to move from.
    struct Positions {
        std::array<glm::vec4, 64> points;
        std::array<bool, 64> seen{};
    };
    Positions lastPositions_;
    Positions leftPrevious_;
    Positions rightPrevious_;

    // A gesture is logged when it starts (its first step) and when it
    // ends (with its totals), never at each pass: passes run at 1 kHz.
    // Input thread only.
    struct OneHandMove {
        bool active = false;
        glm::dvec3 total{0.0};
    };
    std::array<OneHandMove, 64> moves_{};
    struct TwoHandGesture {
        bool active = false;
        bool turned = false;
        glm::dvec4 turn{0.0, 0.0, 0.0, 1.0};  // x, y, z, w
        double factor = 1.0;
    };
    TwoHandGesture twoHands_;
    // Ends the device's one-hand move, if one is running, with its log line.
    void EndMove(std::uint32_t device);
    // Ends the two-hand gesture, if one is running, with its log lines.
    void EndTwoHandGesture();
};
