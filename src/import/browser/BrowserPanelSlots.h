#pragma once
// The patient browser's DICOM source panels, one process-wide slot per kind
// (the image panel's is ImageSelectionFormSlot, ImageSelectionForm.h). The
// browser fills each when it makes the panel (a second browser replaces
// them) and nothing empties them while the program runs; any thread reads
// them and first tests that the panel is there.
#include "gui/root/ControlSlot.h"

class ArchivePatientSelectionForm;
class ImportPatientSelectionForm;
class StorePatientSelectionForm;

extern SharedSlot<ImportPatientSelectionForm> ImportPatientSelectionFormSlot;
extern SharedSlot<StorePatientSelectionForm> StorePatientSelectionFormSlot;
extern SharedSlot<ArchivePatientSelectionForm> ArchivePatientSelectionFormSlot;
