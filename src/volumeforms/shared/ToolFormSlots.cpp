/*
 * Holds the one program-wide definition of each tool form slot.
 */
#include "volumeforms/shared/ToolFormSlots.h"

ControlSlot TheDrawToolsForm;
ControlSlot TheAreaOfInterestForm;
ControlSlot TheDrillForm;
ControlSlot TheProximityForm;
ControlSlot TheDisplacementForm;
ControlSlot TheSmudgeForm;
