#pragma once
// What the forms of this area and the document reach of each other without
// knowing the classes that fill them: one slot per form. The main thread
// sets a slot once when the form's owner makes it; any thread reads it and
// first tests that it is set.
#include "gui/root/ControlSlot.h"

class LightingForm;
class WindowHistogram;
class WindowingForm;

// The transfer-function editor of the windowing form ("HistogramView").
extern SharedSlot<WindowHistogram> TheWindowHistogram;
// The program's volume visualisation form ("WindowForm"): Ctrl+F8 toggles it.
extern SharedSlot<WindowingForm> ActiveWindowingForm;
// The program's lighting form ("LightingForm"): the colour pickers' results
// reach its colour boxes' handlers through it.
extern SharedSlot<LightingForm> ActiveLightingForm;
// The program's volume list form ("VolumeForm"): a row's mask button hides
// it.
extern ControlSlot TheVolumeListForm;
// The key-point alignment form ("KeyAlignForm") of a higher area: showing
// the volume list form hides it. Filled by the document before it makes the
// volume list form.
extern ControlSlot KeyAlignFormOfVolumes;
