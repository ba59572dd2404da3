#pragma once
// The body-area frame's tests: the tiny phantom's head with its scan as the
// scene controller's body area (the anatomy rendering fixture), the headset
// stand-in with two pointing hands, a manual clock that starts later than
// in any earlier test (the debounce table lives for the process), and a
// slice frame 1 m ahead, 0.25 m square (256 x 256 pixels).
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "anatomy/scene/DataSynk.h"
#include "anatomy/support/BodyAreaScene.h"
#include "foundation/time/Clock.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "info/shared/InfoSlots.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/controls/VRSelection.h"
#include "vr/input/VRSwitches.h"
#include "vr/panels/CarryTestSupport.h"
#include "vr/scene/BodyAreaFrame3D.h"
#include "vr/sim/StandInControl.h"

namespace sliceframetest {

using bodyareascene::BodyAreaScene;

inline constexpr std::uint32_t kHeadset = 0;
inline constexpr std::uint32_t kLeftHand = 1;
inline constexpr std::uint32_t kRightHand = 2;
inline constexpr float kDistance = 1.0f;
inline constexpr float kSide = 0.25f;

class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

class SliceFrame : public BodyAreaScene {
protected:
    void SetUp() override {
        BodyAreaScene::SetUp();
        LoadScan();
        synk = std::make_shared<SceneSynk>();
        synk->ReplaceScene(area, synk->GetVolumeTexture());
        TheDataSynk.Set(synk);
        area->UpdateCentreOffset();
        Element::ClearHighlights(false);
        ResetVRSelection();
        InfoHooks hooks;
        hooks.setSelectedElement = [this](std::int32_t uid) { selected.push_back(uid); };
        SetInfoHooks(hooks);
        vr::sim::Control().Reset();
        ASSERT_TRUE(vr::sim::Control().Load(
            "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\npacing immediate\n"
            "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 0 0 0 0 0\npose 0 2 0.2 0 0 0 0 0\n"));
        vr::EVRInitError error = vr::VRInitError_None;
        ASSERT_NE(vr::VR_Init(&error, vr::VRApplication_Scene), nullptr);
        LeftHandTool = 0;
        RightHandTool = 0;
        frame = Control3D::Make<BodyAreaFrame3D>(nullptr,
                                                 glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -kDistance)));
        frame->Size = glm::vec2(kSide, kSide);
        frame->SetFrameBufferName(UniqueName());
    }
    void TearDown() override {
        root->SetHovered(nullptr, kRightHand);
        root->Carrying = false;
        frame.reset();
        vr::VR_Shutdown();
        vr::sim::Control().Reset();
        Element::ClearHighlights(false);
        ResetVRSelection();
        SetInfoHooks(InfoHooks{});
        TheDataSynk.Set(nullptr);
        synk.reset();
        GL::SelectViewportCell(0);
        GL::DefaultFramebuffer = 0;
        GL::DefaultDrawBuffer = GL_BACK;
        BodyAreaScene::TearDown();
    }

    // A framebuffer name no earlier test used.
    static String UniqueName() {
        static int count = 0;
        return String("VRSliceFrame" + std::to_string(++count));
    }
    // The debounce table outlives each test: every test's clock starts
    // well after the last one's.
    static double NextStart() {
        static double next = 1e9;
        next += 1e7;
        return next;
    }

    // One eye's drawing of the frame into the window's back buffer.
    void DrawEye(int eye) {
        CurrentSettings.BeginFrame();
        area->Update();
        GL::SelectViewportCell(GL::PackCell(eye, 0));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glViewport(0, 0, bodyareascene::Side, bodyareascene::Side);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        frame->Draw(glm::mat4(1.0f));
        GL::SelectViewportCell(0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    std::shared_ptr<FrameBufferObject> Framebuffer() const {
        return FrameBufferObject::Find(frame->GetFrameBufferName()).lock();
    }

    // A device at (x, y, 0) looking down -z, so its ray meets the frame's
    // plane at (x, y, -1).
    static vr::TrackedDevicePose_t PoseAt(float x, float y) {
        vr::TrackedDevicePose_t pose{};
        pose.mDeviceToAbsoluteTracking = carrytest::Pose(x, y, 0.0f, 0.0f);
        pose.bPoseIsValid = true;
        return pose;
    }
    static vr::VRControllerState001_t State(std::uint64_t pressed, std::uint64_t touched, float padY = 0.0f) {
        vr::VRControllerState001_t state{};
        state.ulButtonPressed = pressed;
        state.ulButtonTouched = touched;
        state.rAxis[0].y = padY;
        return state;
    }
    bool Controller(std::uint32_t device, float x, float y, const vr::VRControllerState001_t& state) {
        vr::VREvent_t event{};
        event.trackedDeviceIndex = device;
        return frame->HandleControllerEvent(event, PoseAt(x, y), state);
    }
    bool Gaze(float x, float y) {
        vr::VREvent_t event{};
        event.trackedDeviceIndex = kHeadset;
        return frame->HandleRawEvent(event, PoseAt(x, y));
    }

    ManualClock clock{NextStart()};
    std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<BodyAreaFrame3D> frame;
    // The structures the document was asked to select.
    std::vector<std::int32_t> selected;
};

}  // namespace sliceframetest
