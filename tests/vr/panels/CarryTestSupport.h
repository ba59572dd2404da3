#pragma once
// Shared by the window and scroll bar tests: poses of a controller turned
// about the vertical axis, and input passes whose hover picks a scene of
// the test's own and moves the process root's hover as the root would (the
// root's own tree is shared by every test of the program).
#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/mat4x4.hpp>

#include "vr/controls/Control3D.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/Interaction3D.h"
#include "vr/runtime/VRInputThread.h"
#include "vr/sim/OpenVR.h"

namespace carrytest {

inline constexpr std::uint64_t kPad = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Touchpad);
inline constexpr std::uint64_t kTrigger = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Trigger);

// A pose at the point, turned by the yaw (degrees, about +y, 0 looking down -z).
inline vr::HmdMatrix34_t Pose(float x, float y, float z, float yawDegrees) {
    const float a = yawDegrees * 3.14159265358979f / 180.0f;
    vr::HmdMatrix34_t pose{};
    pose.m[0][0] = std::cos(a);
    pose.m[0][2] = std::sin(a);
    pose.m[1][1] = 1.0f;
    pose.m[2][0] = -std::sin(a);
    pose.m[2][2] = std::cos(a);
    pose.m[0][3] = x;
    pose.m[1][3] = y;
    pose.m[2][3] = z;
    return pose;
}

// One input pass; the hover follows the nearest hit in `scene` unless the
// root is carrying.
inline void Pass(const std::shared_ptr<Control3D>& scene) {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    VRInputTargets targets;
    targets.updateHover = [&scene, &root](std::uint32_t device, const glm::vec4& origin, const glm::vec4& direction) {
        if (root->Carrying) return false;
        Control3DHits hits = scene->Pick(std::int32_t(device), glm::mat4(1.0f), origin, direction);
        std::sort(hits.begin(), hits.end());
        root->SetHovered(hits.empty() ? nullptr : hits.front().second, std::int32_t(device));
        return true;
    };
    RunVRInputPass(*Interaction3D::GetInstance(), targets);
}

}  // namespace carrytest
