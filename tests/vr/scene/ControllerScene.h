#pragma once
// Shared by the controller tests: the stand-in with a headset, a left and a
// right hand controller and a tracker; a scene controller with an empty
// body area and a volume set whose largest sizes measure 300 mm; the
// document's device controls made by a first input pass; a manual clock
// that starts later than any test before it (the debounce stamps and the
// last pass time are shared by the whole process).
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/TaskQueue.h"
#include "foundation/time/Clock.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "info/shared/InfoSlots.h"
#include "support/GLTestWindow.h"
#include "vr/controls/VRSelection.h"
#include "vr/input/Interaction3D.h"
#include "vr/input/VRSwitches.h"
#include "vr/runtime/VRInputThread.h"
#include "vr/scene/Controller3D.h"
#include "vr/scene/VRDocument.h"
#include "vr/sim/StandInControl.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"

namespace controllertest {

inline constexpr std::uint32_t kLeft = 1;
inline constexpr std::uint32_t kRight = 2;
inline constexpr std::uint32_t kTracker = 3;
inline constexpr std::uint64_t kPad = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Touchpad);
inline constexpr std::uint64_t kTrigger = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Trigger);
inline constexpr std::uint64_t kMenu = vr::ButtonMaskFromId(vr::k_EButton_ApplicationMenu);

class SizedVolumes : public VolumeTexture {
public:
    glm::dvec3 GetMaxSize() override { return size; }
    glm::dvec3 size{180.0, 240.0, 0.0};  // 300 long
};

class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

// Runs, on the calling thread, every task posted to the OpenGL worker so
// far (the tests start no worker).
inline void RunGLTasks() {
    PostGLTask("Test::Drain", [] {});
    for (;;) {
        NamedTask task = GLTaskQueue().Take();
        if (task.name == "Test::Drain") return;
        task.body();
    }
}

inline double NextStart() {
    static double next = 0;
    next += 1e6;
    return next;
}

inline std::string HandsScript(const std::string& extra = "") {
    return "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\ndevice 3 tracker\n"
           "pacing immediate\n"
           "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 0 0 0 0 0\npose 0 2 0.2 0 0 0 0 0\npose 0 3 1 0 0 0 0 0\n" +
           extra;
}

class ControllerScene : public testing::Test {
protected:
    virtual std::string Script() const { return HandsScript(); }
    virtual bool WithVolumes() const { return true; }

    void SetUp() override {
        testsupport::TestWindow();
        vr::sim::Control().Reset();
        ASSERT_TRUE(vr::sim::Control().Load(Script()));
        vr::EVRInitError error = vr::VRInitError_None;
        ASSERT_NE(vr::VR_Init(&error, vr::VRApplication_Scene), nullptr);
        ResetSwitches();
        CurrentSettings.Set(CurrentDrawSettings());
        Camera::ForgetPublishedMainView();
        ResetVRSelection();
        Element::ClearHighlights(false);
        ClipSphereDistance = 0.25f;
        QUVSphereDistance = 0.25f;
        synk = std::make_shared<SceneSynk>();
        area = BodyArea::Make();
        if (WithVolumes()) volumes = std::make_shared<SizedVolumes>();
        synk->ReplaceScene(area, volumes);
        TheDataSynk.Set(synk);
        document->ForgetDeviceControls();
        Pass();
        left = document->GetDeviceControl(kLeft);
        right = document->GetDeviceControl(kRight);
        ASSERT_TRUE(left && right);
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the test leaves no GL error behind";
        left.reset();
        right.reset();
        RunGLTasks();
        document->ForgetDeviceControls();
        RenderTaskQueue::RunAll();
        Element::ClearHighlights(false);
        SetInfoHooks(InfoHooks{});
        ResetVRSelection();
        TheDataSynk.Set(nullptr);
        synk.reset();
        ResetSwitches();
        CurrentSettings.Set(CurrentDrawSettings());
        Camera::ForgetPublishedMainView();
        vr::VR_Shutdown();
        vr::sim::Control().Reset();
    }
    static void ResetSwitches() {
        LeftHandTool = 0;
        RightHandTool = 0;
        GazeTracking = false;
        ShowPointers = false;
        ShowControllerAvatars = true;
        ShowControllerOverlays = true;
        ControllersEnabled = true;
        TrackerTracking = false;
        TrackerDeviceIndex = std::uint32_t(-1);
        CameraDeviceIndex = std::uint32_t(-1);
    }

    void Pass() {
        const std::shared_ptr<VRDocument> doc = document;
        RunVRInputPass(*Interaction3D::GetInstance(),
                       VRInputTargets{nullptr, [doc](std::uint32_t device) { doc->EnsureDeviceControl(device); },
                                      [doc](std::uint32_t device) { doc->HideDeviceControl(device); }});
    }
    static void Buttons(std::uint32_t device, std::uint64_t pressed, std::uint64_t touched, float x = 0,
                        float y = 0) {
        vr::sim::Control().SetButtons(device, pressed, touched, x, y);
    }
    // Passes every `step` ms for `ms` ms, the clock moved before each.
    void HoldFor(double ms, double step = 100) {
        for (double t = 0; t < ms; t += step) {
            clock.Advance(step);
            Pass();
        }
    }
    template <typename Field>
    static auto Setting(Field CurrentDrawSettings::*field) {
        return CurrentSettings.Read([field](const CurrentDrawSettings& s) { return s.*field; });
    }

    ManualClock clock{NextStart()};
    const std::shared_ptr<VRDocument> document = VRDocument::GetInstance();
    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<BodyArea> area;
    std::shared_ptr<SizedVolumes> volumes;
    std::shared_ptr<Controller3D> left, right;
};

// A pose at (x, y, z) metres turned about the Z axis by `quarterTurns` x 90 degrees.
inline vr::HmdMatrix34_t PoseAt(float x, float y, float z, int quarterTurns = 0) {
    vr::HmdMatrix34_t pose{};
    const int c[4] = {1, 0, -1, 0};
    const int s[4] = {0, 1, 0, -1};
    const int k = ((quarterTurns % 4) + 4) % 4;
    pose.m[0][0] = float(c[k]);
    pose.m[0][1] = float(-s[k]);
    pose.m[1][0] = float(s[k]);
    pose.m[1][1] = float(c[k]);
    pose.m[2][2] = 1.0f;
    pose.m[0][3] = x;
    pose.m[1][3] = y;
    pose.m[2][3] = z;
    return pose;
}

}  // namespace controllertest
