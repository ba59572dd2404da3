#pragma once
// What the main tool bar reaches without knowing the classes behind it: the
// slots of the forms its toggles open (made by areas beside this one, or
// not made at all in this build: a slot may stay empty for the whole run,
// and then its toggle does nothing), and the document's answers it calls.
// The document's start-up table fills the slots as it makes the forms; the
// tool bar's row maker sets the hooks. The main thread sets a slot once;
// any thread reads it and first tests that it is set.
#include <functional>

#include "gui/root/ControlSlot.h"
#include "gui/widgets/BoundField.h"

// The tool bar itself ("SearchForm").
extern ControlSlot TheSearchForm;
// The forms its toggles open and close, and those its menus reach.
extern ControlSlot ThePACSPatientForm;
extern ControlSlot TheVolumeForm;
extern ControlSlot TheWindowingForm;
extern ControlSlot TheKeyAlignForm;
extern ControlSlot ThePresentationForm;
extern ControlSlot TheRecorderForm;
extern ControlSlot TheVRControlForm;
extern ControlSlot TheMiddleManForm;
extern ControlSlot TheOverlayImportForm;
extern ControlSlot TheCaptureForm;

// The document's side. All empty while there is no document; then Home and
// Quit only ask, the Overlay toggle stays unbound and VR counts as off.
struct ToolBarHooks {
    // The answer to "Home?" and to "Quit?" (MessageBoxForm's answer codes).
    // Mouse input thread.
    std::function<void(int answer)> goHomeAnswer;
    std::function<void(int answer)> quitAnswer;
    // The document's capture mode: its other controls hidden, the capture
    // mode form in front. Mouse input thread.
    std::function<void()> enterCaptureMode;
    // Whether the program runs in VR mode (a headset wrapper was made).
    std::function<bool()> isVRRunning;
    // The document's video-overlay flag, read and written whole.
    FieldAccessor<bool> videoOverlay;
};

// A copy of the hooks. Any thread.
ToolBarHooks GetToolBarHooks();
// Replaces the hooks; the tool bar's row maker sets them, tests too.
void SetToolBarHooks(ToolBarHooks hooks);
