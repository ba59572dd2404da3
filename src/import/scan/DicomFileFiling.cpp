#include "import/scan/DicomFileFiling.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>

#include "foundation/files/DirectoryTree.h"
#include "import/dicom/DicomFile.h"
#include "import/dicom/DicomText.h"
#include "import/tree/DicomDirectory.h"

bool FileDicomPath(DicomDirectory& directory, const String& path, std::uint32_t maxReadLength) {
    // The head is held until the file is filed: the UIDs and the geometry
    // filing reads come from it, not from the file opened once per value.
    const DicomFileRead file = ReadDicomFile(path, maxReadLength);
    if (!file.dataset || DicomTagString(*file.dataset, DicomTags::SOPInstanceUID).empty()) return false;
    directory.AddFile(file.dataset, path);
    return true;
}

std::size_t FileDicomFolder(DicomDirectory& directory, const String& folder, bool recursive,
                            std::uint32_t maxReadLength) {
    std::size_t filed = 0;
    ForEachFileInFolder(folder, recursive, [&](const String& path) {
        if (FileDicomPath(directory, path, maxReadLength)) ++filed;
    });
    return filed;
}
