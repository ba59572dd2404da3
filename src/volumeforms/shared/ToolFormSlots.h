#pragma once
// The six scene tool forms that the main controls panel opens one at a
// time, made by areas above this one (or not at all in this build): the
// document's start-up table fills each slot as it makes the form, and a
// slot may stay empty for the whole run. The main thread sets a slot once;
// any thread reads it and first tests that it is set.
#include "gui/root/ControlSlot.h"

extern ControlSlot TheDrawToolsForm;
extern ControlSlot TheAreaOfInterestForm;
extern ControlSlot TheDrillForm;
extern ControlSlot TheProximityForm;
extern ControlSlot TheDisplacementForm;
extern ControlSlot TheSmudgeForm;
