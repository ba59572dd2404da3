#pragma once
// The three trees of the patient browser's tabs: patients scanned from disc
// folders, patients of the local archive and patients the storage server
// received. "Clear" and every disc scan replace a tab's tree while
// association threads file into the store tree and scans fill the disc tree,
// so each tree is held in a slot: a reader takes a copy and works on it (a
// file lands in the tree it copied, old or new), a writer sets a new tree.
// The document fills the slots with new, empty trees when it is made and
// empties them when it goes.
#include "gui/root/ControlSlot.h"
#include "import/tree/DicomDirectory.h"

using DicomDirectorySlot = SharedSlot<DicomDirectory>;

extern DicomDirectorySlot FolderPatientsSlot;
extern DicomDirectorySlot ArchivePatientsSlot;
extern DicomDirectorySlot ReceivedPatientsSlot;
