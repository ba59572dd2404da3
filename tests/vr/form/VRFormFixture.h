/*
 * Builds a complete VR control form for a test without a headset and takes it down again. SetUp
 * loads the simulated devices, starts the runtime on them, installs the recording wrapper and the
 * counting hooks, and makes the form last, since the form looks at the wrapper when it is built.
 * Tests then act on the form and read the effects from the wrapper's counters, the hook counters
 * and the global switches. Those globals are shared by the whole test program, so TearDown undoes
 * them in an order that removes the form before the things it uses.
 */
#pragma once
// The VR control form as the document makes it ("VRControlForm", 175, 500,
// 500 x 400) in the program's slot, a child of the GUI root and shown, over
// the headset stand-in's devices and a wrapper that records what the form
// asks of it. The VR switches, the clip plane and the hooks are put back
// afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gl/view/LiveDrawSettings.h"
#include "gl/window/Keyboard.h"
#include "gui/support/WidgetFixture.h"
#include "info/shared/ToolBarSlots.h"
#include "platform/dialogs/FileDialogs.h"
#include "vr/form/VRControlForm.h"
#include "vr/form/VRFormHooks.h"
#include "vr/input/VRSwitches.h"
#include "vr/runtime/VRWrapper.h"
#include "vr/sim/OpenVR.h"
#include "vr/sim/StandInControl.h"

namespace vrformtest {

// Eye textures as given; the calls the form makes, counted and recorded.
class RecordingWrapper : public VRWrapperBase {
public:
    bool SetupContext() override { return true; }
    bool RenderFrame() override { return true; }
    void Shutdown() override {}
    void ResetSeatedPose() override {}
    unsigned GetEyeTexture(int index) const override {
        ++textureCalls;
        // Index 0 is the left eye and -1 the camera; another index gets 0, which is no texture.
        return index == 0 ? leftTexture.load() : index == -1 ? cameraTexture.load() : 0u;
    }
    std::pair<int, int> GetRenderSize() const override { return {64, 32}; }
    void ResetHMDPose() override { ++hmdResets; }
    void ResetTrackerOffset() override { ++trackerResets; }
    void LoadTrackerSettings(const String& path) override { Record("tracker " + path); }
    void LoadCameraSettings(const String& path) override { Record("camera " + path); }

    std::vector<std::string> Loads() {
        // Returns a copy made under the lock, so the caller can compare it while further loads may
        // still be recorded.
        std::lock_guard hold(lock_);
        return loads_;
    }

    std::atomic<unsigned> leftTexture{41}, cameraTexture{42};
    mutable std::atomic<int> textureCalls{0};
    std::atomic<int> hmdResets{0}, trackerResets{0};

private:
    void Record(const String& text) {
        std::lock_guard hold(lock_);
        loads_.push_back(text);
    }
    std::mutex lock_;
    std::vector<std::string> loads_;
};

// Headset 0, controllers 1 and 2, base stations 3 and 4.
inline constexpr const char* kFiveDevices =
    "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\ndevice 3 base\ndevice 4 base\n"
    "pacing immediate\n";

// Runs before and after a test, so neither a test's own changes nor those of an earlier one leak
// through. The device indices become 0xFFFFFFFF, meaning no device is chosen.
inline void ResetSwitches() {
    RenderEyes = true;
    PreviewInWindow = false;
    ControllersEnabled = true;
    ShowControllerAvatars = true;
    ShowPointers = false;
    GazeTracking = false;
    TrackerTracking = false;
    CameraTracking = false;
    TrackerDeviceIndex = std::uint32_t(-1);
    CameraDeviceIndex = std::uint32_t(-1);
    LeftHandTool = 0;
    RightHandTool = 0;
}

class VRFormFixture : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        Keyboard::Init();
        ResetSwitches();
        savedSettings_ = CurrentSettings.Copy();
        platform::UseScriptedFileDialogs();
        vr::sim::Control().Reset();
        // The devices are loaded before VR_Init, so the runtime starts with them. A failed ASSERT
        // ends SetUp early, but TearDown still runs, which is why it tests form before using it.
        ASSERT_TRUE(vr::sim::Control().Load(kFiveDevices));
        vr::EVRInitError error = vr::VRInitError_None;
        ASSERT_NE(vr::VR_Init(&error, vr::VRApplication_Scene), nullptr);
        wrapper = std::make_shared<RecordingWrapper>();
        SetVRWrapper(wrapper);
        // The hooks capture this fixture, so TearDown must clear them before the fixture is
        // destroyed.
        SetVRFormHooks({[this] { ++entered; }, [this] { ++leaves; }});
        MakeForm();
    }
    void TearDown() override {
        if (form) root->RemoveChild(form);
        TheVRControlForm.Set(nullptr);
        form.reset();
        SetVRFormHooks({});
        ReleaseVRWrapper();
        vr::VR_Shutdown();
        vr::sim::Control().Reset();
        platform::UseScriptedFileDialogs();
        CurrentSettings.Update([this](CurrentDrawSettings& s) { s = savedSettings_; });
        ResetSwitches();
        Keyboard::Init();
        WidgetFixture::TearDown();
    }

    // Can be called again within a test: the old form leaves the root first, so that two forms do
    // not answer side by side.
    void MakeForm() {
        if (form) root->RemoveChild(form);
        form = std::make_shared<VRControlForm>("VRControlForm", 175, 500, 500, 400);
        TheVRControlForm.Set(form);
        root->AddChild(form);
        form->Show(true);
    }

    // Hands the click straight to the box, so its place on the form and whatever lies over it do
    // not matter.
    static void Click(const std::shared_ptr<CheckBox>& box) {
        MouseEventArgs click = widgettest::Click(0, 0);
        box->OnLeftClick(click);
    }

    std::shared_ptr<RecordingWrapper> wrapper;
    std::shared_ptr<VRControlForm> form;
    std::atomic<int> entered{0}, leaves{0};

private:
    CurrentDrawSettings savedSettings_;
};

}  // namespace vrformtest
