// The VR control form: its controls with their names, captions and widths
// in five labelled rows over the two eye viewers; the toggles set the VR
// switches; the tracking lists list the runtime's devices and set the index
// switches; the wand lists set and follow the hands' tools; the settings
// dialogs run one at a time with their button greyed and hand the chosen
// file to the wrapper; "VR Mode" and Enter reach the document's hooks only
// while the form is in its slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "foundation/threads/TaskQueue.h"
#include "gui/keys/HotkeyManager.h"
#include "gui/root/SaveDirectory.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/dialogs/OpenFileDialog.h"
#include "platform/input/VirtualKeys.h"
#include "vr/form/EyeViewerControl.h"
#include "vr/form/VRFormFixture.h"
#include "vr/input/Interaction3D.h"
#include "vr/runtime/VRInputThread.h"

namespace {

using vrformtest::VRFormFixture;
using ControlPtr = Control::ControlPtr;

// Whether the OpenGL worker's queue (no worker takes from it in this
// program) held nothing more: a marker posted now comes out first.
bool NothingQueued() {
    // The marker goes in behind whatever is already waiting, so Take has something to hand out
    // even when the queue was empty. When the answer is false, the older task has been taken out
    // and dropped, and the marker stays behind in the queue; a test should ask this after it has
    // taken the tasks it expects.
    PostGLTask("Test::Marker", [] {});
    return GLTaskQueue().Take().name == "Test::Marker";
}

// Adds to the shared fixture a way to read a drop-down list back as text, so that a whole tracking
// list can be compared with one expected vector.
class VRForm : public VRFormFixture {
protected:
    // Each list entry as "caption=value", in order.
    static std::vector<std::string> Entries(DropDownBox& list) {
        std::vector<std::string> entries;
        // The box offers no walk over its entries: select each in turn
        // (without a signal) and read it back, then restore the selection.
        const String selected = list.GetSelectedValue();
        // With false the selection changes without a signal. The tracking lists set the device
        // index switches on a signal, so reading a list this way must not disturb the switches
        // under test.
        list.SelectFirst(false);
        const int count = list.GetCount();
        // The entries come out in the order of the candidates, None first and then 0 to 63. What
        // stands first in the box itself is checked separately, by the test that calls
        // SelectFirst.
        for (const String& value : CandidateValues()) {
            list.SelectValue(value, false);
            // Reading the value back tells whether the list holds it: a candidate that is not in
            // the list does not come back as the selected value and is passed over.
            if (list.GetSelectedValue() == value) entries.push_back(list.GetSelectedText() + "=" + value);
        }
        list.SelectValue(selected, false);
        // The count catches what the walk cannot see: an entry with a value outside the
        // candidates, or two entries sharing one value, makes the box's count larger than the
        // number of entries found.
        EXPECT_EQ(int(entries.size()), count) << "every entry has one of the candidate values";
        return entries;
    }
    // "None" and the runtime's 64 device indices, in index order.
    static std::vector<String> CandidateValues() {
        // None carries -1 written as an unsigned 32-bit number, the same value ResetSwitches puts
        // into the device index switches.
        std::vector<String> values{"4294967295"};
        for (unsigned i = 0; i < 64; ++i) values.push_back(String(i));
        return values;
    }
};

// Compares the form's public members with tables of expected names and captions. HasChild is asked
// as well, because a control can be created and named and still not be added to the form, in which
// case it would not be drawn with it.
TEST_F(VRForm, EveryControlHasItsNameCaptionAndWidth) {
    EXPECT_EQ(form->name, "VRControlForm");
    EXPECT_TRUE(form->closeBox);
    EXPECT_TRUE(form->resizableLeft);
    EXPECT_TRUE(form->resizableRight);
    EXPECT_TRUE(form->resizableBottom);
    EXPECT_FALSE(form->resizableTop);

    const std::vector<std::pair<std::shared_ptr<Label>, std::pair<const char*, const char*>>> labels = {
        {form->labelVR, {"LabelVR", "VR:"}},
        {form->labelViewPointers, {"LabelViewPointers", "Tools:"}},
        {form->labelWands, {"LabelWands", "Controllers (L/R):"}},
        {form->labelTrackerTracking, {"LabelTrackerTracking", "Tracker Tracking:"}},
        {form->labelCameraTracking, {"LabelCameraTracking", "Camera Tracking:"}}};
    for (const auto& [label, expected] : labels) {
        EXPECT_EQ(label->name, expected.first);
        EXPECT_EQ(label->GetText(), expected.second);
        EXPECT_EQ(label->GetWidth(), 150) << expected.first;
        EXPECT_EQ(label->alignment.load(), Label::AlignRight) << expected.first;
        EXPECT_TRUE(form->HasChild(label)) << expected.first;
    }
    // The pairs hold base class pointers, so that toggles and buttons can go through the same
    // loop; name and GetText are reached through Control.
    const std::vector<std::pair<std::shared_ptr<Control>, std::pair<const char*, const char*>>> captioned = {
        {form->toggleVR, {"ToggleVR", "On/Off"}},
        {form->toggleTrackView, {"ToggleTrackView", "Preview"}},
        {form->toggleControllers, {"ToggleControllers", "Controls"}},
        {form->toggleControllerAvatar, {"ToggleControllerAvatar", "Avatars"}},
        {form->toggleViewPointers, {"ToggleViewPointers", "Pointers"}},
        {form->toggleGazeTracking, {"ToggleGazeTracking", "Unicorn"}},
        {form->toggleTrackerTracking, {"ToggleTrackerTracking", "On/Off"}},
        {form->toggleCameraTracking, {"ToggleCameraTracking", "On/Off"}},
        {form->toggleLockClip, {"ToggleLockClip", "VR Lock"}},
        {form->buttonVRMode, {"ButtonVRMode", "VR Mode"}},
        {form->buttonResetHMD, {"ButtonResetHMD", "Reset"}},
        {form->buttonTrackerSettings, {"ButtonTrackerSettings", "Settings"}},
        {form->buttonTrackerReset, {"ButtonTrackerReset", "Reset"}},
        {form->buttonCameraSettings, {"ButtonCameraSettings", "Settings"}},
        {form->buttonCameraReset, {"ButtonCameraReset", "Reset"}}};
    for (const auto& [control, expected] : captioned) {
        EXPECT_EQ(control->name, expected.first);
        EXPECT_EQ(control->GetText(), expected.second) << expected.first;
        EXPECT_TRUE(form->HasChild(control)) << expected.first;
    }
    EXPECT_EQ(form->toggleLockClip->GetTooltip(), "Locks the Clip Plane in Place for VR Manipulation.");

    const std::vector<std::pair<std::shared_ptr<DropDownBox>, const char*>> lists = {
        {form->dropLeftWand, "DropLeftWand"},
        {form->dropRightWand, "DropRightWand"},
        {form->dropTrackerTracking, "DropTrackerTracking"},
        {form->dropCameraTracking, "DropCameraTracking"}};
    for (const auto& [list, name] : lists) {
        EXPECT_EQ(list->name, name);
        EXPECT_EQ(list->GetWidth(), 150) << name;
        EXPECT_TRUE(form->HasChild(list)) << name;
    }
    // The wand lists hold the nine tools, caption and value alike, and
    // start without a selection; the tracking lists start empty.
    for (const std::shared_ptr<DropDownBox>& wand : {form->dropLeftWand, form->dropRightWand}) {
        // The selections below are made without a signal, so that walking through the tools does
        // not set the hand switches. Caption and value are alike, so selecting by the value "Scan
        // Opacity" must show that same text.
        EXPECT_EQ(wand->GetCount(), 9);
        EXPECT_EQ(wand->GetSelectedValue(), "");
        wand->SelectFirst(false);
        EXPECT_EQ(wand->GetSelectedText(), "Pointer");
        wand->SelectValue("Scan Opacity", false);
        EXPECT_EQ(wand->GetSelectedText(), "Scan Opacity");
        wand->SelectText("", false);
    }
    EXPECT_EQ(form->dropTrackerTracking->GetCount(), 0);
    EXPECT_EQ(form->dropCameraTracking->GetCount(), 0);

    EXPECT_EQ(form->leftEye->name, "LeftEye");
    EXPECT_EQ(form->cameraEye->name, "CameraEye");
    for (const std::shared_ptr<EyeViewerControl>& viewer : {form->leftEye, form->cameraEye}) {
        EXPECT_TRUE(viewer->stretch) << viewer->name;
        EXPECT_TRUE(viewer->drawBackground) << viewer->name;
        EXPECT_EQ(Color(viewer->backgroundColor), Color(0, 0, 0, 255)) << viewer->name;
    }
}

// Checks the layout by relations between edges and not by fixed coordinates, so fonts and control
// sizes may change as long as order, alignment and the gap of 4 units hold.
TEST_F(VRForm, FiveLabelledRowsStandOverTheTwoEyeViewers) {
    const std::vector<std::pair<std::shared_ptr<Label>, std::vector<ControlPtr>>> rows = {
        {form->labelVR, {form->toggleVR, form->buttonResetHMD, form->buttonVRMode}},
        {form->labelViewPointers,
         {form->toggleTrackView, form->toggleControllers, form->toggleControllerAvatar, form->toggleViewPointers,
          form->toggleGazeTracking}},
        {form->labelWands, {form->dropLeftWand, form->dropRightWand, form->toggleLockClip}},
        {form->labelTrackerTracking,
         {form->toggleTrackerTracking, form->dropTrackerTracking, form->buttonTrackerSettings,
          form->buttonTrackerReset}},
        {form->labelCameraTracking,
         {form->toggleCameraTracking, form->dropCameraTracking, form->buttonCameraSettings,
          form->buttonCameraReset}}};
    // The labels stand in a column of their own left of the rows (a long
    // caption may wrap onto a second line and push the labels below it
    // down), the rows in a column of theirs, each row's items side by side.
    int previousLabelTop = -1, previousRowBottom = -1;
    // The left edge of the first row's first item serves as the reference for the other rows and
    // for the labels' right edges.
    const int rowsLeft = form->toggleVR->GetLeft();
    for (const auto& [label, items] : rows) {
        EXPECT_GT(label->GetTop(), previousLabelTop) << label->name << " below the label before";
        previousLabelTop = label->GetTop();
        EXPECT_LE(label->GetRight() + 4, rowsLeft) << label->name << " left of the rows with a gap";
        const int rowTop = items.front()->GetTop();
        // For the first row the bottom before it is -1, so its top must be 3 or more; from then on
        // the gap is measured from the row above.
        EXPECT_GE(rowTop, previousRowBottom + 4) << label->name << "'s row below the row before and a gap";
        // Starting 4 units left of the column lets the first item pass the same neighbour check as
        // the rest: it needs a left edge of at least rowsLeft - 4 + 4, which is rowsLeft itself.
        int right = rowsLeft - 4;
        for (const ControlPtr& item : items) {
            EXPECT_EQ(item->GetTop(), rowTop) << item->name << " on the row of " << label->name;
            EXPECT_GE(item->GetLeft(), right + 4) << item->name << " after its left neighbour and a gap";
            right = item->GetRight();
            // Items in a row may differ in height, so the lowest bottom edge counts; the next row
            // has to clear the tallest item and not just the last one.
            previousRowBottom = std::max(previousRowBottom, item->GetBottom());
        }
        EXPECT_EQ(items.front()->GetLeft(), rowsLeft) << label->name << "'s row starts at the rows' left edge";
        EXPECT_LE(right, form->GetWidth()) << label->name << "'s row inside the form";
    }
    // The viewers share the width below the rows, side by side.
    const ControlPtr leftViewer = form->leftEye, cameraViewer = form->cameraEye;
    // The last label is the lowest one, since the loop above found the labels' tops descending, so
    // clearing its bottom edge keeps the viewers out of the label column too.
    EXPECT_GT(leftViewer->GetTop(), form->labelCameraTracking->GetBottom());
    EXPECT_EQ(leftViewer->GetTop(), cameraViewer->GetTop());
    EXPECT_EQ(leftViewer->GetWidth(), cameraViewer->GetWidth());
    EXPECT_GT(leftViewer->GetWidth(), 100);
    EXPECT_GT(leftViewer->GetHeight(), 50);
    EXPECT_LE(leftViewer->GetRight(), cameraViewer->GetLeft());
}

// Pairs each toggle with the address of its global switch and checks both directions: a click must
// change the switch, and a change of the switch must show in the toggle. A toggle wired to the
// wrong switch fails, as its own switch stays as it was.
TEST_F(VRForm, EachToggleShowsAndSetsItsSwitch) {
    const std::vector<std::pair<std::shared_ptr<ToggleButton>, std::atomic<bool>*>> toggles = {
        {form->toggleVR, &RenderEyes},
        {form->toggleTrackView, &PreviewInWindow},
        {form->toggleControllers, &ControllersEnabled},
        {form->toggleControllerAvatar, &ShowControllerAvatars},
        {form->toggleViewPointers, &ShowPointers},
        {form->toggleGazeTracking, &GazeTracking},
        {form->toggleTrackerTracking, &TrackerTracking},
        {form->toggleCameraTracking, &CameraTracking}};
    for (const auto& [toggle, value] : toggles) {
        const bool before = *value;
        // The start values differ, RenderEyes being true and GazeTracking false for example, so a
        // toggle that merely starts unchecked would not pass throughout.
        EXPECT_EQ(toggle->IsChecked(), before) << toggle->name << " shows its switch";
        Click(toggle);
        EXPECT_EQ(value->load(), !before) << toggle->name;
        *value = before;
        // The switch was written directly and no OnUpdate ran in between, so the toggle has to
        // answer from the switch itself and not from a state remembered at the click.
        EXPECT_EQ(toggle->IsChecked(), before) << toggle->name << " follows a change made elsewhere";
    }
}

// The lock is a field of the shared draw settings and not an atomic switch, so it is set through
// Update and read through Copy, apart from the table of toggles above. The path is locked,
// unlocked, locked again.
TEST_F(VRForm, TheLockTogglesTheClipPlaneLockAndWithoutASceneLeavesThePlane) {
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.ClipPlaneLock = true;
        s.ClipPlanePosition = glm::dvec4(1.0, 2.0, 3.0, 1.0);
    });
    EXPECT_TRUE(form->toggleLockClip->IsChecked());
    Click(form->toggleLockClip);
    // A copy is a snapshot, so a new one is taken after the click; lock and position then come
    // from the same moment. The position's first three components differ, so swapped or remapped
    // coordinates would show.
    const CurrentDrawSettings after = CurrentSettings.Copy();
    EXPECT_FALSE(after.ClipPlaneLock);
    EXPECT_EQ(after.ClipPlanePosition, glm::dvec4(1.0, 2.0, 3.0, 1.0));
    Click(form->toggleLockClip);
    EXPECT_TRUE(CurrentSettings.Copy().ClipPlaneLock);
}

// The expected entries follow from the five devices the fixture loads. Turn 0 switches tracking on
// and turn 1 switches it off; both clicks rebuild the list, and a rebuild that appended to the old
// entries would fail the count check in Entries.
TEST_F(VRForm, TrackingListsNoneAndTheDevicesInIndexOrderWhetherSwitchedOnOrOff) {
    const std::vector<std::string> expected = {"None=4294967295",       "HMD (0)=0",           "Controller (1)=1",
                                               "Controller (2)=2",      "Base Stations (3)=3", "Base Stations (4)=4"};
    for (int turn = 0; turn < 2; ++turn) {
        Click(form->toggleTrackerTracking);
        EXPECT_EQ(TrackerTracking.load(), turn == 0);
        EXPECT_EQ(Entries(*form->dropTrackerTracking), expected) << "turn " << turn;
        // Entries reports in candidate order, so None's place at the top of the box needs this
        // check of its own.
        form->dropTrackerTracking->SelectFirst(false);
        EXPECT_EQ(form->dropTrackerTracking->GetSelectedText(), "None") << "None comes first";
    }
    EXPECT_EQ(form->dropCameraTracking->GetCount(), 0) << "each toggle fills only its own list";
    Click(form->toggleCameraTracking);
    EXPECT_EQ(Entries(*form->dropCameraTracking), expected);
}

// Replaces the devices after the form was made, then clicks the toggles so that the lists are
// filled from the new set. Without the clicks the lists would still be empty and there would be
// nothing to choose.
TEST_F(VRForm, NoneSetsMinusOneAndATrackerAtThreeSetsThree) {
    ASSERT_TRUE(vr::sim::Control().Load("device 0 hmd\ndevice 3 tracker\npacing immediate\n"));
    Click(form->toggleTrackerTracking);
    Click(form->toggleCameraTracking);
    // With true the selection sends its signal, which is what carries the choice into the switch.
    // Here the value "3" becomes device index 3.
    form->dropTrackerTracking->SelectValue("3", true);
    EXPECT_EQ(form->dropTrackerTracking->GetSelectedText(), "Tracker (3)");
    EXPECT_EQ(TrackerDeviceIndex.load(), 3u);
    form->dropTrackerTracking->SelectText("None", true);
    // None's value 4294967295 does not fit a signed 32-bit integer, so it stands for no device,
    // which the switch holds as -1 in unsigned form.
    EXPECT_EQ(TrackerDeviceIndex.load(), 0xFFFFFFFFu);
    form->dropCameraTracking->SelectText("Tracker (3)", true);
    EXPECT_EQ(CameraDeviceIndex.load(), 3u);
    EXPECT_EQ(TrackerDeviceIndex.load(), 0xFFFFFFFFu) << "each list sets its own switch";
}

// Clicks the toggle three times, each click being one rebuild: the first fills the list, the
// second keeps the choice 5, and the third finds device 5 gone.
TEST_F(VRForm, ADeviceGoneAtTheNextRebuildLeavesNoSelectionAndTheSwitchKeepsItsIndex) {
    ASSERT_TRUE(vr::sim::Control().Load("device 0 hmd\ndevice 3 tracker\ndevice 5 tracker\npacing immediate\n"));
    Click(form->toggleTrackerTracking);
    form->dropTrackerTracking->SelectValue("5", true);
    ASSERT_EQ(TrackerDeviceIndex.load(), 5u);
    // A device still there stays chosen across a rebuild.
    Click(form->toggleTrackerTracking);
    EXPECT_EQ(form->dropTrackerTracking->GetSelectedValue(), "5");
    ASSERT_TRUE(vr::sim::Control().Load("device 0 hmd\ndevice 3 tracker\npacing immediate\n"));
    Click(form->toggleTrackerTracking);
    EXPECT_EQ(form->dropTrackerTracking->GetSelectedValue(), "");
    // What is left is None, the headset and the tracker at 3.
    EXPECT_EQ(form->dropTrackerTracking->GetCount(), 3);
    // The selection was dropped without touching the switch, so the operator's index survives
    // while the device is away.
    EXPECT_EQ(TrackerDeviceIndex.load(), 5u);
}

// Covers both directions between a wand list and its hand switch. From list to switch, the name's
// place among the tools is stored: Clip Plane gives 4 and Gaze Toggle gives 7. From switch to
// list, OnUpdate selects the matching name, and must do so silently.
TEST_F(VRForm, TheWandListsSetTheToolsAndFollowThemWithoutASignal) {
    int signals = 0;
    const auto count = [&signals](std::shared_ptr<DropDownBox>, String) { ++signals; };
    form->dropLeftWand->SelectValue("Clip Plane", true);
    EXPECT_EQ(LeftHandTool.load(), 4);
    form->dropRightWand->SelectValue("Gaze Toggle", true);
    EXPECT_EQ(RightHandTool.load(), 7);

    // Connected after the two selections above, which do send signals, so the counter covers
    // OnUpdate alone. The connections are scoped because the handler refers to a local variable,
    // while the form lives on until TearDown.
    const boost::signals2::scoped_connection leftSignal = form->dropLeftWand->selectionChanged.connect(count);
    const boost::signals2::scoped_connection rightSignal = form->dropRightWand->selectionChanged.connect(count);
    // A menu action or the tool itself changed the switches.
    LeftHandTool = 0;
    RightHandTool = 6;
    form->OnUpdate();
    EXPECT_EQ(form->dropLeftWand->GetSelectedText(), "Pointer");
    EXPECT_EQ(form->dropRightWand->GetSelectedText(), "Draw Tool");
    EXPECT_EQ(signals, 0);
    // The switches must hold what was written to them: an update that signalled could write the
    // old or a half-updated selection back over a tool chosen elsewhere.
    EXPECT_EQ(LeftHandTool.load(), 0);
    EXPECT_EQ(RightHandTool.load(), 6);
}

// Both hands start at tool 0, which is Pointer, and an empty name also translates to 0. List and
// switch therefore already agree, and the update has no reason to select anything.
TEST_F(VRForm, AnEmptyWandListReadsAsPointerAndStaysEmpty) {
    form->OnUpdate();
    EXPECT_EQ(form->dropLeftWand->GetSelectedValue(), "");
    EXPECT_EQ(form->dropRightWand->GetSelectedValue(), "");
}

TEST_F(VRForm, TheViewersTakeTheWrappersTexturesOnceAndTheCameraShowsOnlyWhileTracked) {
    form->OnUpdate();
    EXPECT_EQ(form->leftEye->texture.load(), 41u);
    EXPECT_EQ(form->cameraEye->texture.load(), 42u);
    EXPECT_TRUE(form->cameraEye->hidden);
    // The count is taken after the first update, so the test does not depend on how many calls the
    // first fetch needs; it asks just that the second update adds none.
    const int calls = wrapper->textureCalls;
    wrapper->leftTexture = 51;
    // The switch is set directly and not by a click, so it is the update that must bring the
    // camera viewer out.
    CameraTracking = true;
    form->OnUpdate();
    EXPECT_EQ(wrapper->textureCalls.load(), calls) << "the names are fetched once";
    EXPECT_EQ(form->leftEye->texture.load(), 41u);
    EXPECT_FALSE(form->cameraEye->hidden);
}

// The click is raised on the button with the button itself as sender, so no mouse position is
// involved. The camera's reset goes to the wrapper's headset reset, which is why hmdResets is
// checked for it, and first found at 0 after the tracker's reset.
TEST_F(VRForm, TheResetButtonsReachTheWrapper) {
    form->buttonTrackerReset->click(form->buttonTrackerReset);
    EXPECT_EQ(wrapper->trackerResets.load(), 1);
    EXPECT_EQ(wrapper->hmdResets.load(), 0);
    form->buttonCameraReset->click(form->buttonCameraReset);
    EXPECT_EQ(wrapper->hmdResets.load(), 1);
}

// Follows one dialog from press to result: the press greys the button and queues a task, the task
// shows the dialog, and an update after it makes the button usable again. Further presses are
// tried in both waiting phases, before the worker takes the task and while the dialog is open.
TEST_F(VRForm, ASettingsButtonIsGreyedWhileItsDialogRunsAndAPressMeanwhileStartsNothing) {
    std::vector<bool> disabledWhileShown;
    // One answer is scripted, and the callback runs while the dialog counts as open, which gives
    // the test a moment to update the form and press again from inside the dialog.
    platform::UseScriptedFileDialogs({std::string("/work/tracker.txt")},
                                     [this, &disabledWhileShown](const platform::FileDialogRequest&) {
                                         form->OnUpdate();
                                         disabledWhileShown.push_back(form->buttonTrackerSettings->disabled);
                                         // The operator presses again while the dialog is open.
                                         form->buttonTrackerSettings->click(form->buttonTrackerSettings);
                                     });
    form->buttonTrackerSettings->click(form->buttonTrackerSettings);
    // Greyed by the press itself, before an update has run, so there is no gap in which a second
    // press would find the button ready.
    EXPECT_TRUE(form->buttonTrackerSettings->disabled);
    form->OnUpdate();
    EXPECT_TRUE(form->buttonTrackerSettings->disabled) << "greyed while the dialog waits for the worker";
    // The click is raised directly, without a mouse event, so the check does not lean on a greyed
    // button ignoring the mouse: the press itself must start nothing.
    form->buttonTrackerSettings->click(form->buttonTrackerSettings);

    // The test plays the worker: it takes the queued task and runs it on its own thread, so the
    // dialog has come and gone when body returns.
    NamedTask task = GLTaskQueue().Take();
    ASSERT_EQ(task.name, "OpenFileDialog::Start");
    task.body();
    EXPECT_TRUE(NothingQueued()) << "no second dialog was queued";
    // A single true says two things: the dialog was shown once, and the button was greyed at that
    // time.
    EXPECT_EQ(disabledWhileShown, std::vector<bool>{true});
    form->OnUpdate();
    EXPECT_FALSE(form->buttonTrackerSettings->disabled);
    EXPECT_FALSE(form->buttonCameraSettings->disabled);
    EXPECT_EQ(wrapper->Loads(), std::vector<std::string>{"tracker /work/tracker.txt"});

    const std::vector<platform::FileDialogRequest> requests = platform::ScriptedFileDialogRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Load Tracker Settings File...");
    // The filter is a caption and a pattern, each ended by a zero character. The length must be
    // given, or the string would stop at the first zero: 15 characters and a zero, then 3 and a
    // zero, make 20.
    EXPECT_EQ(requests[0].filter, std::string("All Files (*.*)\0*.*\0", 20));
    EXPECT_EQ(requests[0].folder, std::string(GetSaveDirectory()));
}

// The first run is answered with a path, the second with nullopt for a cancel. The list of loads
// is compared after both, so a cancel that loaded an empty path would appear as a second entry.
TEST_F(VRForm, TheCameraDialogLoadsTheCameraSettingsAndACancelLoadsNothing) {
    platform::UseScriptedFileDialogs({std::string("/work/camera.txt"), std::nullopt});
    for (int run = 0; run < 2; ++run) {
        form->buttonCameraSettings->click(form->buttonCameraSettings);
        NamedTask task = GLTaskQueue().Take();
        task.body();
        form->OnUpdate();
        // Checked in both runs, since a cancelled dialog has to give its button back just as a
        // finished one does.
        EXPECT_FALSE(form->buttonCameraSettings->disabled) << "run " << run;
    }
    EXPECT_EQ(wrapper->Loads(), std::vector<std::string>{"camera /work/camera.txt"});
    EXPECT_EQ(platform::ScriptedFileDialogRequests().at(0).title, "Load Camera Settings File...");
}

// Calls the button's click and the hotkey manager directly and counts the hooks that the fixture
// installed: entered for VR Mode, leaves for Enter.
TEST_F(VRForm, VRModeAndEnterReachTheDocumentOnlyWhileTheFormIsInItsSlot) {
    form->buttonVRMode->click(form->buttonVRMode);
    EXPECT_EQ(entered.load(), 1);
    // The high bit marks a key as held down. The key state is set as well as the key event sent,
    // so that the hotkey sees the keyboard as it would be during a real press.
    Keyboard::KeyState[platform::VK_RETURN] = 0x80;
    HotkeyManager::Instance()->OnKeyDown(platform::VK_RETURN);
    EXPECT_EQ(leaves.load(), 1);
    // With Shift held Enter is another key.
    Keyboard::KeyState[platform::VK_SHIFT] = 0x80;
    HotkeyManager::Instance()->OnKeyDown(platform::VK_RETURN);
    EXPECT_EQ(leaves.load(), 1);
    // Shift is released again before the last part; otherwise Enter would be ignored because of
    // Shift, and the check of the empty slot would prove nothing.
    Keyboard::KeyState[platform::VK_SHIFT] = 0;

    // The form still exists and is still a child of the root; just the slot is emptied, so what
    // silences the button and the key is the slot and not a destroyed form.
    TheVRControlForm.Set(nullptr);
    form->buttonVRMode->click(form->buttonVRMode);
    HotkeyManager::Instance()->OnKeyDown(platform::VK_RETURN);
    EXPECT_EQ(entered.load(), 1);
    EXPECT_EQ(leaves.load(), 1);
}

// Loses the wrapper and gets it back while the same form stays open. Greying and texture names are
// settled in OnUpdate, so an update follows each change before anything is checked.
TEST_F(VRForm, AfterTheRuntimeIsLostVRModeIsGreyedStaysOnTheDesktopAndTheViewersShowNothing) {
    form->OnUpdate();
    EXPECT_FALSE(form->buttonVRMode->disabled);
    ASSERT_EQ(form->leftEye->texture.load(), 41u);
    // The program lets go of the wrapper here, but the fixture's own pointer keeps the object
    // alive, so the same one can be installed again below.
    ReleaseVRWrapper();
    form->OnUpdate();
    EXPECT_TRUE(form->buttonVRMode->disabled) << "greyed";
    EXPECT_EQ(form->leftEye->texture.load(), 0u) << "the runtime deleted its eye textures";
    EXPECT_EQ(form->cameraEye->texture.load(), 0u);
    // Pressed although greyed, to show that the press itself does not reach the hook when there is
    // no wrapper.
    form->buttonVRMode->click(form->buttonVRMode);
    EXPECT_EQ(entered.load(), 0) << "no mirror without a headset";
    // A runtime that comes back brings its own textures.
    wrapper->leftTexture = 61;
    SetVRWrapper(wrapper);
    form->OnUpdate();
    EXPECT_FALSE(form->buttonVRMode->disabled);
    // 61 and not the earlier 41: losing the wrapper also ends the rule that the names are fetched
    // once, so a returning wrapper is asked again.
    EXPECT_EQ(form->leftEye->texture.load(), 61u);
}

TEST_F(VRForm, AHeadsetThatLostTrackingIsNamedOverTheViewersUntilTrackedAgain) {
    Interaction3D registry;
    // The pass comes first because it reads the headset's state, which the update then shows; in
    // the other order the label would lag one step behind. The result is true when the label is
    // visible.
    const auto passThenUpdate = [&] {
        RunVRInputPass(registry, VRInputTargets{});
        form->OnUpdate();
        return !form->labelHeadset->hidden;
    };
    EXPECT_FALSE(passThenUpdate()) << "tracked";
    vr::sim::Control().SetTrackingResult(0, vr::TrackingResult_Running_OutOfRange, false);
    EXPECT_TRUE(passThenUpdate()) << "lost";
    EXPECT_EQ(form->labelHeadset->GetText(), String("Headset lost tracking"));
    // The message has its place between the last label and the viewers, so it covers neither.
    EXPECT_GT(form->labelHeadset->GetTop(), form->labelCameraTracking->GetBottom());
    EXPECT_LE(form->labelHeadset->GetBottom(), form->leftEye->GetTop());
    vr::sim::Control().SetTrackingResult(0, vr::TrackingResult_Running_OK, true);
    EXPECT_FALSE(passThenUpdate()) << "found again";
}

// The base SetUp has already made a form with a wrapper present. This one releases the wrapper and
// makes the form anew, because whether the form gets its settings dialogs is decided when it is
// built.
class VRControlFormWithoutHeadset : public VRFormFixture {
protected:
    void SetUp() override {
        VRFormFixture::SetUp();
        ReleaseVRWrapper();
        MakeForm();
    }
};

// Presses the settings buttons and the tracker's reset with no wrapper installed: nothing may be
// queued, greyed or passed on.
TEST_F(VRControlFormWithoutHeadset, NoDialogsAndTheUpdateLeavesTheViewersAndWandListsAlone) {
    EXPECT_FALSE(form->trackerDialog.dialog);
    EXPECT_FALSE(form->cameraDialog.dialog);
    form->buttonTrackerSettings->click(form->buttonTrackerSettings);
    form->buttonCameraSettings->click(form->buttonCameraSettings);
    form->buttonTrackerReset->click(form->buttonTrackerReset);
    EXPECT_TRUE(NothingQueued());
    EXPECT_FALSE(form->buttonTrackerSettings->disabled);
    // Tool 3 is Clip Sphere, a change that a form with a wrapper would show in its left list at
    // the update; here the list must stay empty.
    LeftHandTool = 3;
    form->OnUpdate();
    EXPECT_EQ(form->leftEye->texture.load(), 0u);
    EXPECT_EQ(form->dropLeftWand->GetSelectedValue(), "");
    // The fixture still holds the wrapper after its release, so its counter can show that the
    // reset did not reach it.
    EXPECT_EQ(wrapper->trackerResets.load(), 0);
}

}  // namespace
