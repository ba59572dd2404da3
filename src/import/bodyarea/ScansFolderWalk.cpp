#include "import/bodyarea/ScansFolderWalk.h"

#include <memory>

#include "import/scan/DicomFileFiling.h"

DicomDirectory::Pointer WalkScansFolder(const String& folder) {
    // The loader passes the folder with its backslash; one is enough.
    const String root = folder.EndsWith("\\") ? folder : String(folder + "\\");
    // The folder scan's walk (see FileDicomFolder).
    auto directory = std::make_shared<DicomDirectory>();
    FileDicomFolder(*directory, root, true, ScansWalkReadLength);
    return directory;
}
