#pragma once
// A wrapper set up on the headset stand-in in the shared test window, with
// a 1281 x 721 window size, and everything put back afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "gl/view/Camera.h"
#include "gl/window/GLState.h"
#include "gl/window/WindowState.h"
#include "support/GLTestWindow.h"
#include "vr/input/VRSwitches.h"
#include "vr/runtime/VRWrapper.h"
#include "vr/scene/VRDocument.h"
#include "vr/sim/StandInControl.h"

class VRRuntimeFixture : public testing::Test {
protected:
    static constexpr const char* kScript =
        "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\ndevice 3 tracker\n"
        "pacing immediate\n"
        "pose 0 0 0 1.6 0 0 0 0\n"
        "pose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\npose 0 3 1 2 3 0 0 0\n";

    void SetUp() override {
        testsupport::TestWindow();
        unsetenv("VELKORA_VR_SIM");
        vr::sim::Control().Reset();
        savedWidth_ = GL::WindowWidth;
        savedHeight_ = GL::WindowHeight;
        GL::WindowWidth = 1281;
        GL::WindowHeight = 721;
        ResetSwitches();
        Camera::FindOrInsert("MainView") = std::make_shared<Camera>();
        Camera::FindOrInsert("HMD") = nullptr;
    }
    void TearDown() override {
        if (wrapper) wrapper->Shutdown();
        wrapper.reset();
        // The input thread made controls for the stand-in's devices; the
        // next test starts without them.
        VRDocument::GetInstance()->ForgetDeviceControls();
        vr::sim::Control().Reset();
        GL::WindowWidth = savedWidth_;
        GL::WindowHeight = savedHeight_;
        ResetSwitches();
        GL::DefaultFramebuffer = 0;
        GL::DefaultDrawBuffer = GL_BACK;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    static void ResetSwitches() {
        RenderEyes = true;
        PreviewInWindow = false;
        ControllersEnabled = true;
        GazeTracking = false;
        TrackerTracking = false;
        CameraTracking = false;
        TrackerDeviceIndex = std::uint32_t(-1);
        CameraDeviceIndex = std::uint32_t(-1);
    }

    // A wrapper set up on the script; fails the test when it does not come up.
    SteamVRWrapper& SetUpWrapper(const std::string& script = kScript) {
        EXPECT_TRUE(vr::sim::Control().Load(script));
        wrapper = std::make_unique<SteamVRWrapper>();
        EXPECT_TRUE(wrapper->SetupContext());
        return *wrapper;
    }

    std::unique_ptr<SteamVRWrapper> wrapper;

private:
    std::int32_t savedWidth_ = 0;
    std::int32_t savedHeight_ = 0;
};
