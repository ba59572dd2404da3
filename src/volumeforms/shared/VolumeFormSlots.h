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
// it, and the alignment workspace hides it when shown.
extern ControlSlot TheVolumeListForm;
// The program's alignment workspace ("KeyAlignForm"), set by its maker: the
// volume form hides it when it is shown, as the workspace hides the volume
// form.
extern ControlSlot ActiveKeyAlignForm;
