/*
 * Passes the received file on to the scan import's filing.
 */
#include "import/server/ReceivedFileFiling.h"

#include "import/scan/DicomFileFiling.h"

bool FileReceivedFile(DicomDirectory& store, const String& path) { return FileDicomPath(store, path); }
