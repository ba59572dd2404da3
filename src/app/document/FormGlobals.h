#pragma once
// The forms the document makes, one slot each, named after the form's class
// with "The" in front. The main thread sets a slot once when it makes the
// form; any thread reads it (the mouse input thread too) and first tests
// that it is set. Nothing empties a slot while the program runs. The slots
// of forms that areas below the document reach live in those areas
// (TheHTMLForm and TheInfoForm in info/shared, TheDiagnosticForm in
// info/report, the tool bar's forms in info/shared/ToolBarSlots.h, the
// scene tool forms in volumeforms/shared/ToolFormSlots.h, the patient
// browser's own pointer in import/studies/PatientBrowserSlot.h).
#include <memory>

#include "gui/root/ControlSlot.h"
#include "info/report/ReportSlots.h"
#include "info/shared/InfoSlots.h"
#include "info/shared/ToolBarSlots.h"
#include "import/studies/PatientBrowserSlot.h"
#include "volumeforms/shared/ToolFormSlots.h"

class EULAForm;

extern SharedSlot<EULAForm> TheEULAForm;
extern ControlSlot TheCaptureModeForm;

extern ControlSlot TheLightingForm;
extern ControlSlot TheKeyForm;
extern ControlSlot TheBodyAreaSelectionForm;
extern ControlSlot TheTextureMaskForm;
extern ControlSlot TheSymmetryForm;
extern ControlSlot TheBillboardAlignForm;
extern ControlSlot TheOpacityForm;
extern ControlSlot TheAutoRegistrationForm;
extern ControlSlot TheFilterForm;
extern ControlSlot TheBodyAreaTextureForm;
extern ControlSlot TheVolumeStatisticsForm;

bool HasHTMLForm();
