/*
 * Defines the process-wide slots for the import, store and archive panels, each holding nothing
 * until a panel is set.
 */
#include "import/browser/BrowserPanelSlots.h"

#include "import/browser/ArchivePatientSelectionForm.h"
#include "import/browser/ImportPatientSelectionForm.h"
#include "import/browser/StorePatientSelectionForm.h"

SharedSlot<ImportPatientSelectionForm> ImportPatientSelectionFormSlot;
SharedSlot<StorePatientSelectionForm> StorePatientSelectionFormSlot;
SharedSlot<ArchivePatientSelectionForm> ArchivePatientSelectionFormSlot;
