#pragma once
// The body of the document's received-file slot.
#include "foundation/text/String.h"

class DicomDirectory;

// Files a file the storage server wrote into `store` (the store tab's tree).
// A file that does not load, or has no SOP Instance UID, is ignored. True
// when it was filed.
bool FileReceivedFile(DicomDirectory& store, const String& path);
