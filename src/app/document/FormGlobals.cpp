#include "app/document/FormGlobals.h"

#include "app/document/EULAForm.h"

SharedSlot<EULAForm> TheEULAForm;
ControlSlot TheCaptureForm;
ControlSlot TheCaptureModeForm;

ControlSlot TheLightingForm;
ControlSlot TheOverlayImportForm;
ControlSlot TheWindowingForm;
ControlSlot TheKeyForm;
ControlSlot ThePresentationForm;
ControlSlot TheRecorderForm;
ControlSlot TheKeyAlignForm;
ControlSlot TheBodyAreaSelectionForm;
ControlSlot TheMiddleManForm;
ControlSlot TheDrawToolsForm;
ControlSlot TheVRControlForm;
ControlSlot TheInfoForm;
ControlSlot TheAreaOfInterestForm;
ControlSlot TheDiagnosticForm;
ControlSlot TheDrillForm;
ControlSlot TheProximityForm;
ControlSlot TheDisplacementForm;
ControlSlot TheSmudgeForm;
ControlSlot TheTextureMaskForm;
ControlSlot TheSymmetryForm;
ControlSlot TheBillboardAlignForm;
ControlSlot TheOpacityForm;
ControlSlot TheVolumeForm;
ControlSlot TheAutoRegistrationForm;
ControlSlot TheFilterForm;
ControlSlot ThePACSPatientForm;
ControlSlot TheSearchForm;
ControlSlot TheBodyAreaTextureForm;
ControlSlot TheVolumeStatisticsForm;

bool HasHTMLForm() { return TheHTMLForm.Get() != nullptr; }
bool HasPACSPatientForm() { return ThePACSPatientForm.Get() != nullptr; }
