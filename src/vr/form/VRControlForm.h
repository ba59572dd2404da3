#pragma once
// The desktop form from which the operator sets VR mode up while someone
// wears the headset: whether the eyes are rendered, what the controllers
// show and carry, the clip plane's lock, the devices that stand for the
// tracker and the camera with their settings files, and the left eye's and
// the camera's pictures at the bottom. Its toggles show and set the VR
// switches themselves (VRSwitches.h; "ToggleLockClip" the live draw
// settings' ClipPlaneLock); the rest act through the handlers below.
//
// The document keeps the one form in TheVRControlForm; the handlers that
// reach the document ("VR Mode", the Enter key) do something only while
// that slot holds a form, and call the document through VRFormHooks.
//
// Threads: the handlers run on the mouse input thread, OnUpdate and drawing
// on the main thread, the settings dialogs and their completions on the
// OpenGL worker. Everything shared is an atomic, a locked drop-down or the
// wrapper, whose loaders take its own lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "gui/frames/Form.h"

class Button;
class DropDownBox;
class EyeViewerControl;
class Label;
class OpenFileDialog;
class ToggleButton;

class VRControlForm : public Form {
public:
    static constexpr int LabelWidth = 150;
    static constexpr int DropDownWidth = 150;
    static constexpr int EyeViewerSize = 512;

    // A close box; resizable from the left, right and bottom edges; hidden
    // as every form starts. The settings dialogs only when a VR wrapper
    // exists. Registers Enter (no Alt, Shift or Ctrl) to leave the mirror.
    VRControlForm(String name, int top, int left, int width, int height);
    ~VRControlForm() override;

    // Every frame while shown: the Settings buttons greyed while their
    // dialogs run; "VR Mode" greyed without a wrapper (a lost runtime), and
    // the viewers then show nothing; with a wrapper, the viewers' textures
    // (fetched once), the camera viewer shown only while camera tracking is
    // on, the wand lists following their switches without a signal, and
    // the headset's line while it has lost tracking.
    void OnUpdate() override;

    std::shared_ptr<Label> labelVR, labelViewPointers, labelWands, labelTrackerTracking, labelCameraTracking;
    // "Headset lost tracking" over the viewers, shown while the input
    // thread finds the headset untracked: its pictures are frozen then.
    std::shared_ptr<Label> labelHeadset;
    std::shared_ptr<ToggleButton> toggleVR, toggleTrackView, toggleControllers, toggleControllerAvatar,
        toggleViewPointers, toggleGazeTracking, toggleTrackerTracking, toggleCameraTracking, toggleLockClip;
    std::shared_ptr<Button> buttonVRMode, buttonResetHMD, buttonTrackerSettings, buttonTrackerReset,
        buttonCameraSettings, buttonCameraReset;
    std::shared_ptr<DropDownBox> dropLeftWand, dropRightWand, dropTrackerTracking, dropCameraTracking;
    std::shared_ptr<EyeViewerControl> leftEye, cameraEye;

    // One settings-file chooser: the dialog and whether it is queued or
    // open, so a second press while it runs starts nothing.
    struct SettingsDialog {
        std::shared_ptr<OpenFileDialog> dialog;
        std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(false);
    };
    // Empty dialogs without a wrapper.
    SettingsDialog trackerDialog, cameraDialog;

private:
    void MakeDialogs();
    void MakeControls();
    void LayOut();
    void Connect();
    // Starts the dialog unless it runs, and greys the button meanwhile.
    void StartSettingsDialog(SettingsDialog& settings, const std::shared_ptr<Button>& button);

    std::vector<boost::signals2::scoped_connection> connections_;
};

// "None" (value "4294967295") and "<class> (<index>)" (value the index) for
// every device the runtime has at indices 0 to 63; the earlier selection
// chosen again without a signal, or none when its device is gone.
void RebuildTrackedDeviceList(DropDownBox& list);
// The index a tracking list's value names: an integer that fits int32
// (read with scanf's rules), else -1 stored unsigned ("None" included).
std::uint32_t TrackingChoiceIndex(const String& value);
// The clip plane carried across a change of the lock: locked, it moves from
// scene space to the camera side (M = S^-1); unlocked, back (M = S). The
// position is multiplied by M, the normal by the inverse transpose of M's
// upper 3x3 (so its fourth component stays).
void RemapClipPlane(const glm::dmat4& sceneMatrix, bool locked, glm::dvec4& position, glm::dvec4& normal);
