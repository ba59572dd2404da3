// What the VR control form's controls do: the handler table, the per-frame
// update, the tracked-device lists and the clip plane's remap when its lock
// changes.
#include <cerrno>
#include <cstdlib>
#include <limits>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat3x3.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/MainWindow.h"
#include "gl/window/RemoteSession.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ToggleButtons.h"
#include "info/shared/ToolBarSlots.h"
#include "platform/dialogs/OpenFileDialog.h"
#include "vr/form/EyeViewerControl.h"
#include "vr/form/VRControlForm.h"
#include "vr/form/VRFormHooks.h"
#include "vr/form/VRToolNames.h"
#include "vr/input/TrackedDevices.h"
#include "vr/input/VRSwitches.h"
#include "vr/runtime/VRInputThread.h"
#include "vr/runtime/VRWrapper.h"

namespace {

constexpr std::uint32_t kNoDevice = std::uint32_t(-1);
constexpr std::uint32_t kDeviceSlots = 64;

void RemapClipPlaneOfTheScene() {
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return;
    const glm::dmat4 scene = area->GetSceneMatrix();
    // Read and written in one hold, so a plane moved meanwhile by a tool is
    // not lost.
    CurrentSettings.Update([&scene](CurrentDrawSettings& settings) {
        RemapClipPlane(scene, settings.ClipPlaneLock, settings.ClipPlanePosition, settings.ClipPlaneNormal);
    });
}

// The wand list's tool follows its switch; a list with no selection reads
// as Pointer and stays empty while the switch is Pointer.
void FollowSwitch(DropDownBox& wand, std::int32_t tool) {
    if (VRToolFromName(wand.GetSelectedValue()) != tool) wand.SelectValue(VRToolName(tool), false);
}

}  // namespace

void RebuildTrackedDeviceList(DropDownBox& list) {
    const String remembered = list.GetSelectedValue();
    list.Clear();
    list.AddItem({"None", String(kNoDevice), String()});
    for (std::uint32_t device = 0; device < kDeviceSlots; ++device) {
        const vr::ETrackedDeviceClass deviceClass = GetDeviceClass(device);
        if (deviceClass == vr::TrackedDeviceClass_Invalid) continue;
        list.AddItem({DeviceClassName(int(deviceClass)) + " (" + String(device) + ")", String(device), String()});
    }
    list.SelectValue(remembered, false);
}

std::uint32_t TrackingChoiceIndex(const String& value) {
    if (value.empty() || !value.IsInteger()) return kNoDevice;
    // scanf's reading (leading blanks, a sign, trailing text ignored), but
    // with the overflow that scanf leaves undefined caught.
    errno = 0;
    const long long number = std::strtoll(value.c_str(), nullptr, 10);
    if (errno == ERANGE || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
        return kNoDevice;
    return std::uint32_t(std::int32_t(number));
}

void RemapClipPlane(const glm::dmat4& sceneMatrix, bool locked, glm::dvec4& position, glm::dvec4& normal) {
    const glm::dmat4 m = locked ? glm::inverse(sceneMatrix) : sceneMatrix;
    position = m * position;
    // The normal matrix: the inverse transpose of the upper 3x3, padded
    // with (0, 0, 0, 1) so the fourth component passes unchanged.
    const glm::dmat4 n(glm::inverseTranspose(glm::dmat3(m)));
    normal = n * normal;
}

void VRControlForm::Connect() {
    const auto onClick = [this](const std::shared_ptr<Button>& button, auto action) {
        connections_.emplace_back(button->click.connect([action](std::shared_ptr<Button>) { action(); }));
    };
    onClick(buttonVRMode, [] {
        // Without a runtime the mirror would black the window out with no
        // headset to show: the desktop stays.
        if (!TheVRControlForm.Get() || !GetVRWrapper()) return;
        if (const VRFormHooks hooks = GetVRFormHooks(); hooks.enterVRMode) hooks.enterVRMode();
    });
    onClick(buttonResetHMD, [] {
        if (const std::shared_ptr<BodyArea> area = CurrentBodyArea())
            area->SetSceneTransform(glm::dmat4(1.0), glm::dvec4(0.0, 0.0, 0.0, 1.0), 1.0);
    });
    onClick(buttonTrackerSettings, [this] { StartSettingsDialog(trackerDialog, buttonTrackerSettings); });
    onClick(buttonCameraSettings, [this] { StartSettingsDialog(cameraDialog, buttonCameraSettings); });
    onClick(buttonTrackerReset, [] {
        if (const std::shared_ptr<VRWrapperBase> wrapper = GetVRWrapper()) wrapper->ResetTrackerOffset();
    });
    onClick(buttonCameraReset, [] {
        if (const std::shared_ptr<VRWrapperBase> wrapper = GetVRWrapper()) wrapper->ResetHMDPose();
    });

    // The lists are filled only here: they stay empty until tracking is
    // switched on or off once, whatever the toggle's state.
    connections_.emplace_back(toggleTrackerTracking->changed.connect(
        [this](std::shared_ptr<CheckBox>, bool) { RebuildTrackedDeviceList(*dropTrackerTracking); }));
    connections_.emplace_back(toggleCameraTracking->changed.connect(
        [this](std::shared_ptr<CheckBox>, bool) { RebuildTrackedDeviceList(*dropCameraTracking); }));
    connections_.emplace_back(dropTrackerTracking->selectionChanged.connect(
        [](std::shared_ptr<DropDownBox>, String value) { TrackerDeviceIndex = TrackingChoiceIndex(value); }));
    connections_.emplace_back(dropCameraTracking->selectionChanged.connect(
        [](std::shared_ptr<DropDownBox>, String value) { CameraDeviceIndex = TrackingChoiceIndex(value); }));
    connections_.emplace_back(dropLeftWand->selectionChanged.connect(
        [](std::shared_ptr<DropDownBox>, String value) { LeftHandTool = VRToolFromName(value); }));
    connections_.emplace_back(dropRightWand->selectionChanged.connect(
        [](std::shared_ptr<DropDownBox>, String value) { RightHandTool = VRToolFromName(value); }));
    connections_.emplace_back(
        toggleLockClip->changed.connect([](std::shared_ptr<CheckBox>, bool) { RemapClipPlaneOfTheScene(); }));
}

void VRControlForm::StartSettingsDialog(SettingsDialog& settings, const std::shared_ptr<Button>& button) {
    if (!settings.dialog || !GetVRWrapper()) return;
    // Queued or open counts as running: the dialog's own open flag is set
    // only once the worker shows it, and a press meanwhile must not queue
    // a second run.
    if (settings.running->exchange(true)) return;
    button->disabled = true;
    const platform::GLWindow* owner = IsRemoteSession() ? GL::Window : nullptr;
    PostGLTask(settings.dialog->TaskName(), [dialog = settings.dialog, running = settings.running, owner] {
        struct Done {
            std::atomic<bool>& flag;
            ~Done() { flag = false; }
        } done{*running};
        dialog->Run(owner);
    });
}

void VRControlForm::OnUpdate() {
    for (auto [settings, button] : {std::pair{&trackerDialog, buttonTrackerSettings},
                                    std::pair{&cameraDialog, buttonCameraSettings}})
        if (settings->dialog) button->disabled = settings->running->load();

    const std::shared_ptr<VRWrapperBase> wrapper = GetVRWrapper();
    buttonVRMode->disabled = !wrapper;
    labelHeadset->hidden = !wrapper || !IsHeadsetTrackingLost();
    if (wrapper) {
        if (leftEye->texture == 0) leftEye->texture = wrapper->GetEyeTexture(0);
        if (cameraEye->texture == 0) cameraEye->texture = wrapper->GetEyeTexture(-1);
        cameraEye->hidden = !CameraTracking;
        FollowSwitch(*dropLeftWand, LeftHandTool);
        FollowSwitch(*dropRightWand, RightHandTool);
    } else {
        // The runtime is gone and its eye textures with it: the names may
        // already belong to other textures.
        leftEye->texture = 0;
        cameraEye->texture = 0;
    }
    Form::OnUpdate();
}
