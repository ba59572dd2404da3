#include "import/bodyarea/ScansFolderWalk.h"

#include <memory>

#include "import/scan/DicomFileFiling.h"

DicomDirectory::Pointer WalkScansFolder(const String& folder) {
    // The loader passes the folder with its backslash; one is enough.
    const String root = folder.EndsWith("\\") ? folder : String(folder + "\\");
    // One file after the other, as the folder scan does. DCMTK's parser takes
    // process-wide locks for its settings on every element it reads, so
    // parsers on several threads queue on those locks, and on a busy machine
    // a thread put aside while holding one stalls all the others: parsing in
    // parallel measured several times slower than this under load.
    auto directory = std::make_shared<DicomDirectory>();
    FileDicomFolder(*directory, root, true, ScansWalkReadLength);
    return directory;
}
