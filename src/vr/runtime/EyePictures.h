#pragma once
// Which headset views need a new picture. A view's picture is kept while
// everything it shows is as it was when it was drawn: the view's own
// matrices, every tracked device's pose, the inputs and the 3D tree (their
// change count), the body area's placement, highlight, click and hover,
// the draw settings and the VR switches. Whatever else changes (a page
// loaded into a window, a transfer function edited on the desktop, a
// timed animation) shows at the latest after kEyeRefreshMilliseconds, when
// every picture is drawn again whatever the stamp says.
//
// A headset whose wearer holds still then costs the desktop only the
// submission of the pictures it already has, not two ray casts a frame.
// Main thread.
#include <array>
#include <cstdint>

#include <glm/mat4x4.hpp>

#include "vr/sim/OpenVR.h"

// The oldest a kept picture may be, in milliseconds.
inline constexpr double kEyeRefreshMilliseconds = 1000.0;

// A stamp of what every view shows beside its own matrices, from the
// frame's device poses (all 64).
std::uint64_t EyeSceneStamp(const vr::TrackedDevicePose_t* poses);

class EyePictures {
public:
    // Whether the view (0, 1 the eyes, 2, 3 the camera views) needs a new
    // picture for these matrices and this scene stamp at this time.
    bool Needs(int view, const glm::dmat4& viewMatrix, const glm::dmat4& projection, std::uint64_t scene,
               double now) const;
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
    };
    std::array<Kept, 4> kept_{};
};
