#pragma once
// The patient browser's source panels, one process-wide slot per kind. The
// browser fills each when it makes the panel (a second browser replaces
// them) and nothing empties them while the program runs; any thread reads
// them and first tests that the panel is there.
#include "gui/root/ControlSlot.h"

class ArchivePatientSelectionForm;
class ImportPatientSelectionForm;
class StorePatientSelectionForm;

extern SharedSlot<ImportPatientSelectionForm> TheImportPatientSelectionForm;
extern SharedSlot<StorePatientSelectionForm> TheStorePatientSelectionForm;
extern SharedSlot<ArchivePatientSelectionForm> TheArchivePatientSelectionForm;
