/*
 * Holds the definitions of the form slots the document fills, and tells whether the HTML form
 * exists yet by testing its slot for null.
 */
#include "app/document/FormGlobals.h"

#include "app/document/EULAForm.h"

SharedSlot<EULAForm> TheEULAForm;
ControlSlot TheCaptureModeForm;

ControlSlot TheLightingForm;
ControlSlot TheKeyForm;
ControlSlot TheBodyAreaSelectionForm;
ControlSlot TheTextureMaskForm;
ControlSlot TheSymmetryForm;
ControlSlot TheBillboardAlignForm;
ControlSlot TheOpacityForm;
ControlSlot TheAutoRegistrationForm;
ControlSlot TheFilterForm;
ControlSlot TheBodyAreaTextureForm;
ControlSlot TheVolumeStatisticsForm;

bool HasHTMLForm() { return TheHTMLForm.Get() != nullptr; }
