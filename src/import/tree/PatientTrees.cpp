#include "import/tree/PatientTrees.h"

// Constant-initialised (a default mutex and an empty pointer), so they are
// ready before any static constructor runs.
DicomDirectorySlot FolderPatientsSlot;
DicomDirectorySlot ArchivePatientsSlot;
DicomDirectorySlot ReceivedPatientsSlot;
