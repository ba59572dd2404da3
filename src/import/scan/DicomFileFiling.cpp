#include "import/scan/DicomFileFiling.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcelem.h>

#include "foundation/files/DirectoryTree.h"
#include "import/dicom/DicomFile.h"
#include "import/dicom/DicomText.h"
#include "import/tree/DicomDirectory.h"

namespace {

// Whether the data set holds a SOP Instance UID. A value left on disk is
// longer than the read length, so it is not empty: asking for its text (or
// its length, which DCMTK measures on the value) would open the file again
// for an answer known already.
bool HasSopInstanceUid(DcmDataset& dataset) {
    DcmElement* element = nullptr;
    const DcmTagKey key(DicomTags::SOPInstanceUID.group, DicomTags::SOPInstanceUID.element);
    if (dataset.findAndGetElement(key, element).bad() || !element) return false;
    if (!element->valueLoaded()) return true;
    return !DicomTagString(dataset, DicomTags::SOPInstanceUID).empty();
}

}  // namespace

DicomFileRead ReadFilableDataset(const String& path, std::uint32_t maxReadLength) {
    DicomFileRead file = ReadDicomFile(path, maxReadLength);
    if (!file.dataset || !HasSopInstanceUid(*file.dataset)) return {};
    return file;
}

bool FileDicomPath(DicomDirectory& directory, const String& path, std::uint32_t maxReadLength) {
    // The head is held until the file is filed.
    const DicomFileRead file = ReadFilableDataset(path, maxReadLength);
    if (!file.dataset) return false;
    directory.AddFile(file.dataset, path);
    return true;
}

std::size_t FileDicomFolder(DicomDirectory& directory, const String& folder, bool recursive,
                            std::uint32_t maxReadLength) {
    // One file after the other, on the calling thread. DCMTK's parser takes
    // process-wide locks (its settings, its dictionary) several times for
    // every element it reads, so parsers on several threads queue on them,
    // and on a busy machine a thread put aside while holding one stalls the
    // others: parsing ahead on helper threads, however the hand-over was
    // arranged, measured slower than this under load.
    std::size_t filed = 0;
    ForEachFileInFolder(folder, recursive, [&](const String& path) {
        if (FileDicomPath(directory, path, maxReadLength)) ++filed;
    });
    return filed;
}
