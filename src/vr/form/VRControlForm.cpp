// Building the VR control form: its controls, their bindings to the VR
// switches, the two settings dialogs and the layout of five labelled rows
// over the two eye viewers.
#include "vr/form/VRControlForm.h"

#include <initializer_list>

#include "gl/view/LiveDrawSettings.h"
#include "gui/keys/HotkeyManager.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/root/SaveDirectory.h"
#include "gui/widgets/BoundField.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ToggleButtons.h"
#include "info/shared/ToolBarSlots.h"
#include "platform/dialogs/OpenFileDialog.h"
#include "platform/input/VirtualKeys.h"
#include "vr/form/EyeViewerControl.h"
#include "vr/form/VRFormHooks.h"
#include "vr/form/VRToolNames.h"
#include "vr/input/VRSwitches.h"
#include "vr/runtime/VRInputThread.h"
#include "vr/runtime/VRWrapper.h"

namespace {

using ControlPtr = Control::ControlPtr;

// Display text and pattern, each ended by a NUL.
String AllFilesFilter() {
    // The explicit length keeps the embedded NULs, since a conversion from a plain char pointer
    // would stop at the first one. The array holds 21 bytes: 15 of text, a NUL, 3 of pattern, a
    // NUL and the literal's own terminator. Subtracting 1 drops just that last one, so 20 bytes
    // are passed and the pattern keeps its NUL.
    static const char filter[] = "All Files (*.*)\0*.*\0";
    return String(std::string(filter, sizeof(filter) - 1));
}

// The loader comes as a pointer to member, so the tracker and the camera dialogs share this code
// and differ only in title and in which wrapper method receives the chosen path.
std::shared_ptr<OpenFileDialog> MakeSettingsDialog(const char* title, void (VRWrapperBase::*load)(const String&)) {
    // The completion reads the wrapper when it runs: the runtime may have
    // stopped while the dialog was open.
    auto dialog = std::make_shared<OpenFileDialog>([load](String path) {
        // The local shared pointer keeps the wrapper alive until the load returns, even if the
        // runtime is dropped meanwhile. With no wrapper the chosen path is ignored.
        if (const std::shared_ptr<VRWrapperBase> wrapper = GetVRWrapper()) ((*wrapper).*load)(path);
    });
    dialog->SetTitle(title);
    dialog->SetFilter(AllFilesFilter());
    dialog->SetFolder(GetSaveDirectory());
    return dialog;
}

std::shared_ptr<Label> RightLabel(const char* name, const char* text) {
    return std::make_shared<Label>(name, 0, 0, VRControlForm::LabelWidth, text, Label::AlignRight);
}

// The toggle is bound to the atomic itself and not to a copy of its value, so the switch passed in
// must outlive the toggle.
std::shared_ptr<ToggleButton> BoundToggle(const char* name, const char* caption, std::atomic<bool>& value) {
    auto toggle = std::make_shared<ToggleButton>(name, 0, 0, caption);
    toggle->Bind(AtomicField(value), false);
    return toggle;
}

// The items left to right with the default gap between them.
ControlPtr Row(std::initializer_list<ControlPtr> items) {
    auto row = std::make_shared<HorizontalLayout>();
    bool first = true;
    for (const ControlPtr& item : items) {
        // The gap goes before each item but the first, so no spacer leads or trails: three items
        // give five children. The same DefaultSpacer object is added every time, here and in
        // Column.
        if (!first) row->AddChild(DefaultSpacer);
        row->AddChild(item);
        first = false;
    }
    return row;
}

// The items top to bottom with the default gap between them.
ControlPtr Column(std::initializer_list<ControlPtr> items) {
    auto column = std::make_shared<VerticalLayout>();
    bool first = true;
    for (const ControlPtr& item : items) {
        if (!first) column->AddChild(DefaultSpacer);
        column->AddChild(item);
        first = false;
    }
    return column;
}

ControlPtr Fixed(const ControlPtr& control) { return std::make_shared<FixedSizeLayout>(control); }

}  // namespace

VRControlForm::VRControlForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    // Without a wrapper both dialogs stay empty, and StartSettingsDialog then returns at once. The
    // calls below depend on their order: Connect and LayOut use the controls that MakeControls
    // creates.
    if (GetVRWrapper()) MakeDialogs();
    MakeControls();
    Connect();
    LayOut();
    for (const std::shared_ptr<EyeViewerControl>& viewer : {leftEye, cameraEye}) {
        // With stretch set, a viewer keeps the bounds its layout gives instead of taking the
        // texture's size. The opaque black background is what shows while the texture is still 0.
        viewer->stretch = true;
        viewer->drawBackground = true;
        viewer->backgroundColor = Color(0, 0, 0, 255);
    }
    // Runs after the stretch flags are set, because a viewer's SetBounds behaves differently
    // without them and would ask the driver about its texture.
    Relayout();
    resizableLeft = true;
    resizableRight = true;
    resizableBottom = true;
    resizableTop = false;
    // Enter leaves the mirror, but only while the form exists: the document
    // holds it in its slot for the rest of the run.
    HotkeyManager::Instance()->Register(platform::VK_RETURN, false, false, false,
                                        [](HotkeyManager::HotkeyInfo&, unsigned int) {
                                            if (!TheVRControlForm.Get()) return;
                                            // The hooks are a copy, so the callback runs without
                                            // the hooks' lock held and may itself set new hooks.
                                            // An empty callback makes the key do nothing.
                                            if (const VRFormHooks hooks = GetVRFormHooks(); hooks.leaveVRMode)
                                                hooks.leaveVRMode();
                                        });
}

// Members are destroyed in reverse order of declaration, so connections_, declared last, goes
// first. The handlers, several of which capture the form, are thus disconnected before the form
// lets go of its controls and dialogs. Keep it the last member.
VRControlForm::~VRControlForm() = default;

void VRControlForm::MakeDialogs() {
    trackerDialog.dialog = MakeSettingsDialog("Load Tracker Settings File...", &VRWrapperBase::LoadTrackerSettings);
    cameraDialog.dialog = MakeSettingsDialog("Load Camera Settings File...", &VRWrapperBase::LoadCameraSettings);
}

// Creates every control at position 0, 0, since LayOut and the layouts place them later. No click
// or change handler is attached here; that is left to Connect.
void VRControlForm::MakeControls() {
    labelVR = RightLabel("LabelVR", "VR:");
    labelViewPointers = RightLabel("LabelViewPointers", "Tools:");
    labelWands = RightLabel("LabelWands", "Controllers (L/R):");
    labelTrackerTracking = RightLabel("LabelTrackerTracking", "Tracker Tracking:");
    labelCameraTracking = RightLabel("LabelCameraTracking", "Camera Tracking:");
    labelHeadset = std::make_shared<Label>("LabelHeadset", 0, 0, 2 * LabelWidth, kHeadsetLostTracking,
                                           Label::AlignLeft);
    // Hidden until OnUpdate finds a wrapper whose headset has lost tracking; OnUpdate sets this
    // flag again on each call.
    labelHeadset->hidden = true;

    toggleVR = BoundToggle("ToggleVR", "On/Off", RenderEyes);
    toggleTrackView = BoundToggle("ToggleTrackView", "Preview", PreviewInWindow);
    toggleControllers = BoundToggle("ToggleControllers", "Controls", ControllersEnabled);
    toggleControllerAvatar = BoundToggle("ToggleControllerAvatar", "Avatars", ShowControllerAvatars);
    toggleViewPointers = BoundToggle("ToggleViewPointers", "Pointers", ShowPointers);
    toggleGazeTracking = BoundToggle("ToggleGazeTracking", "Unicorn", GazeTracking);
    toggleTrackerTracking = BoundToggle("ToggleTrackerTracking", "On/Off", TrackerTracking);
    toggleCameraTracking = BoundToggle("ToggleCameraTracking", "On/Off", CameraTracking);
    toggleLockClip = std::make_shared<ToggleButton>("ToggleLockClip", 0, 0, "VR Lock");
    // The changed handler of this toggle, RemapClipPlaneOfTheScene, reads the lock from the
    // settings and not from the signal. The direction of the remap therefore depends on this
    // binding having stored the new value first.
    toggleLockClip->Bind(LiveField<&CurrentDrawSettings::ClipPlaneLock>(CurrentSettings), false);
    toggleLockClip->SetTooltip("Locks the Clip Plane in Place for VR Manipulation.");

    buttonVRMode = std::make_shared<Button>("ButtonVRMode", 0, 0, "VR Mode");
    buttonResetHMD = std::make_shared<Button>("ButtonResetHMD", 0, 0, "Reset");
    buttonTrackerSettings = std::make_shared<Button>("ButtonTrackerSettings", 0, 0, "Settings");
    buttonTrackerReset = std::make_shared<Button>("ButtonTrackerReset", 0, 0, "Reset");
    buttonCameraSettings = std::make_shared<Button>("ButtonCameraSettings", 0, 0, "Settings");
    buttonCameraReset = std::make_shared<Button>("ButtonCameraReset", 0, 0, "Reset");

    // The two wand lists are filled below with fixed tool names. The two tracking lists are left
    // empty here, because their items depend on the devices present and come from
    // RebuildTrackedDeviceList.
    dropLeftWand = std::make_shared<DropDownBox>("DropLeftWand", 0, 0, DropDownWidth);
    dropRightWand = std::make_shared<DropDownBox>("DropRightWand", 0, 0, DropDownWidth);
    dropTrackerTracking = std::make_shared<DropDownBox>("DropTrackerTracking", 0, 0, DropDownWidth);
    dropCameraTracking = std::make_shared<DropDownBox>("DropCameraTracking", 0, 0, DropDownWidth);
    // Each item's value is the tool's exact name, because the selection handlers and FollowSwitch
    // turn it back into a number with VRToolFromName. Tool 4, for example, is added as "Clip
    // Plane" and read back as 4.
    for (std::int32_t tool = 0; tool < kVRToolCount; ++tool)
        for (const std::shared_ptr<DropDownBox>& wand : {dropLeftWand, dropRightWand})
            wand->AddItem({VRToolName(tool), VRToolName(tool), String()});

    leftEye = std::make_shared<EyeViewerControl>("LeftEye", 0, 0, EyeViewerSize, EyeViewerSize);
    cameraEye = std::make_shared<EyeViewerControl>("CameraEye", 0, 0, EyeViewerSize, EyeViewerSize);
}

// Labels and controls form two separate columns, so a label belongs to a row only by its place:
// the third label, "Controllers (L/R):", stands beside the third row with the wand lists. A row
// added, removed or moved in one column needs the same change in the other.
void VRControlForm::LayOut() {
    const ControlPtr labels =
        Column({labelVR, labelViewPointers, labelWands, labelTrackerTracking, labelCameraTracking});
    const ControlPtr rows = Column({
        Row({toggleVR, buttonResetHMD, buttonVRMode}),
        Row({toggleTrackView, toggleControllers, toggleControllerAvatar, toggleViewPointers, toggleGazeTracking}),
        Row({Fixed(dropLeftWand), Fixed(dropRightWand), toggleLockClip}),
        Row({toggleTrackerTracking, Fixed(dropTrackerTracking), buttonTrackerSettings, buttonTrackerReset}),
        Row({toggleCameraTracking, Fixed(dropCameraTracking), buttonCameraSettings, buttonCameraReset}),
    });
    auto settings = std::make_shared<HorizontalLayout>();
    settings->AddChild(labels);
    settings->AddChild(DefaultSpacer);
    settings->AddChild(rows);

    auto viewers = std::make_shared<EqualHorizontalLayout>(0);
    viewers->AddChild(std::make_shared<StretchFullLayout>(leftEye));
    viewers->AddChild(std::make_shared<StretchFullLayout>(cameraEye));

    // From top to bottom: the settings block, a gap, the headset line and the two viewers. The
    // headset line has no gap of its own below it.
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(std::make_shared<StretchHorizontalLayout>(settings));
    column->AddChild(DefaultSpacer);
    column->AddChild(labelHeadset);
    column->AddChild(viewers);
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
}
