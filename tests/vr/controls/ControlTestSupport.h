#pragma once
// Shared by the 3D control tests: the stand-in with a headset and two hand
// controllers, both hands holding the pointer, and controls that record
// what the tree does to them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "vr/controls/Control3D.h"
#include "vr/input/VRSwitches.h"
#include "vr/sim/OpenVR.h"
#include "vr/sim/StandInControl.h"

namespace controltest {

inline constexpr std::uint32_t kHeadset = 0;
inline constexpr std::uint32_t kLeftHand = 1;
inline constexpr std::uint32_t kRightHand = 2;
inline constexpr std::uint32_t kTracker = 3;

class SimulatedHands : public testing::Test {
protected:
    void SetUp() override {
        vr::sim::Control().Reset();
        ASSERT_TRUE(vr::sim::Control().Load(
            "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\ndevice 3 tracker\n"
            "pacing immediate\n"
            "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 0 0 0 0 0\npose 0 2 0.2 0 0 0 0 0\npose 0 3 1 0 0 0 0 0\n"));
        vr::EVRInitError error = vr::VRInitError_None;
        ASSERT_NE(vr::VR_Init(&error, vr::VRApplication_Scene), nullptr);
        LeftHandTool = 0;
        RightHandTool = 0;
    }
    void TearDown() override {
        vr::VR_Shutdown();
        vr::sim::Control().Reset();
        LeftHandTool = 0;
        RightHandTool = 0;
    }
};

// Adds itself as a hit at a fixed distance (none when negative) and
// records draws and hover calls.
class RecordingControl : public Control3D {
public:
    RecordingControl(Control3D* parent, const glm::mat4& local, float distance = -1.0f, std::int32_t device = -1)
        : Control3D(parent, local, device), distance_(distance) {}

    void DrawContent(const glm::mat4& world) override {
        ++draws;
        lastWorld = world;
    }
    Control3DHits Pick(std::int32_t device, const glm::mat4& parentWorld, const glm::vec4& origin,
                       const glm::vec4& direction) override {
        Control3DHits hits = Control3D::Pick(device, parentWorld, origin, direction);
        if (!IsHidden() && IsVisible() && distance_ >= 0.0f) hits.emplace_back(distance_, this);
        return hits;
    }
    void OnHoverEnter(std::int32_t device) override { events.push_back("enter" + std::to_string(device)); }
    void OnHoverLeave(std::int32_t device) override { events.push_back("leave" + std::to_string(device)); }

    std::atomic<int> draws{0};
    glm::mat4 lastWorld{0.0f};
    std::vector<std::string> events;

private:
    float distance_;
};

}  // namespace controltest
