#pragma once
// Which headset views need a new picture. A view's picture is kept while
// everything it shows is as it was when it was drawn: the view's own
// matrices, every tracked device's pose, the inputs and the 3D tree (their
// change count), the body area's placement, highlight, click and hover,
// the draw settings, the VR switches and the elements' state signals.
// Whatever else changes (a transfer function edited on the desktop, a
// timed animation) shows once a picture is both kEyeRefreshMilliseconds
// old and kept for kEyeRefreshFrames frames: then it is drawn again
// whatever the stamp says. The frames count too, so a machine whose frames
// take longer than the refresh time still keeps most pictures.
//
// A headset whose wearer holds still then costs the desktop only the
// submission of the pictures it already has, not two ray casts a frame.
// Main thread.
#include <array>
#include <cstdint>

#include <glm/mat4x4.hpp>

#include "vr/sim/OpenVR.h"

// A kept picture is drawn again once it is this old, in milliseconds, and
// has been kept for this many frames.
inline constexpr double kEyeRefreshMilliseconds = 1000.0;
inline constexpr int kEyeRefreshFrames = 4;

// A stamp of what every view shows beside its own matrices, from the
// frame's device poses (all 64).
std::uint64_t EyeSceneStamp(const vr::TrackedDevicePose_t* poses);

class EyePictures {
public:
    // Whether the view (0, 1 the eyes, 2, 3 the camera views) needs a new
    // picture for these matrices and this scene stamp at this time; once
    // per view and frame (a kept picture counts the frame).
    bool Needs(int view, const glm::dmat4& viewMatrix, const glm::dmat4& projection, std::uint64_t scene,
               double now);
    // The view's picture was drawn with these.
    void Drawn(int view, const glm::dmat4& viewMatrix, const glm::dmat4& projection, std::uint64_t scene,
               double now);
    // Every picture is drawn again at its next frame (new targets).
    void Forget();

private:
    struct Kept {
        bool valid = false;
        glm::dmat4 view{1.0};
        glm::dmat4 projection{1.0};
        std::uint64_t scene = 0;
        double time = 0.0;
        int framesKept = 0;
    };
    std::array<Kept, 4> kept_{};
};
