#include "import/bodyarea/ScansFolderWalk.h"

#include "import/scan/DicomFileFiling.h"

DicomDirectory::Pointer WalkScansFolder(const String& folder) {
    auto directory = std::make_shared<DicomDirectory>();
    // The loader passes the folder with its backslash; one is enough.
    const String root = folder.EndsWith("\\") ? folder : String(folder + "\\");
    FileDicomFolder(*directory, root, true, ScansWalkReadLength);
    return directory;
}
