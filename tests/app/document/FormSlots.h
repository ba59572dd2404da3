#pragma once
// Empties every slot the document's start-up fills: the agreement and the
// capture forms of Initialize, the scene controller and the form rows of
// the agreement's answer, and the slots the rows' makers fill besides. The
// program fills each slot once and never empties it; a test process makes
// many documents, and a slot left filled makes the next document's answer
// skip its forms (CreateForms makes them only without a scene controller)
// and keeps the last document alive among the process's static objects.
#include "anatomy/scene/DataSynk.h"
#include "app/document/FormGlobals.h"
#include "import/browser/BrowserPanelSlots.h"
#include "import/browser/ImageSelectionForm.h"
#include "import/studies/StudySummary.h"
#include "tools/alignment/ReorientForm.h"
#include "volumeforms/shared/VolumeFormSlots.h"
#include "volumeforms/statistics/VolumeStatisticsForm.h"

namespace documenttest {

inline void EmptyFormSlots() {
    for (ControlSlot* slot :
         {&TheCaptureForm,       &TheCaptureModeForm,    &TheLightingForm,         &TheOverlayImportForm,
          &TheWindowingForm,     &TheKeyForm,            &ThePresentationForm,     &TheRecorderForm,
          &TheKeyAlignForm,      &TheBodyAreaSelectionForm, &TheMiddleManForm,     &TheDrawToolsForm,
          &TheVRControlForm,     &TheHTMLForm,           &TheInfoForm,             &TheAreaOfInterestForm,
          &TheDiagnosticForm,    &TheDrillForm,          &TheProximityForm,        &TheDisplacementForm,
          &TheSmudgeForm,        &TheTextureMaskForm,    &TheSymmetryForm,         &TheBillboardAlignForm,
          &TheOpacityForm,       &TheVolumeForm,         &TheAutoRegistrationForm, &TheFilterForm,
          &ThePACSPatientForm,   &TheSearchForm,         &TheBodyAreaTextureForm,  &TheVolumeStatisticsForm,
          &PatientBrowserSlot,   &TheVolumeListForm,     &ActiveKeyAlignForm})
        slot->Set(nullptr);
    TheEULAForm.Set(nullptr);
    TheDataSynk.Set(nullptr);
    ActiveWindowingForm.Set(nullptr);
    ActiveLightingForm.Set(nullptr);
    TheStatisticsForm.Set(nullptr);
    TheReorientForm.Set(nullptr);
    ImportPatientSelectionFormSlot.Set(nullptr);
    StorePatientSelectionFormSlot.Set(nullptr);
    ArchivePatientSelectionFormSlot.Set(nullptr);
    ImageSelectionFormSlot.Set(nullptr);
    ArchiveStudyFormSlot.Set(nullptr);
}

}  // namespace documenttest
