#include "import/scan/DicomFileFiling.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcelem.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/files/DirectoryTree.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/ParallelFor.h"
#include "foundation/threads/ProduceAhead.h"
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

// The first of the instance UIDs that name the file's place in the tree
// that is no UID; nothing when all are UIDs (or absent).
const char* NonUidInstanceUid(DcmDataset& dataset) {
    const std::pair<DicomTag, const char*> uids[] = {{DicomTags::SOPInstanceUID, "SOP Instance UID"},
                                                     {DicomTags::StudyInstanceUID, "Study Instance UID"},
                                                     {DicomTags::SeriesInstanceUID, "Series Instance UID"}};
    for (const auto& [tag, name] : uids)
        if (!UidElementHasOnlyUidCharacters(dataset, tag)) return name;
    return nullptr;
}

// Whether the file's instance UIDs are UIDs; a file whose are not is
// skipped with a log line. Reads the UIDs, from the file's head while the
// caller holds it.
bool InstanceUidsAreUids(DcmDataset& dataset, const String& path) {
    const char* uid = NonUidInstanceUid(dataset);
    if (uid) Log("Skipped " + path + ": its " + uid + " is no UID");
    return !uid;
}

// Files parsed ahead of the filing: enough that the parsers rarely wait for
// it, few enough that their heads and data sets stay small in memory.
constexpr std::size_t ParseWindow = 64;

// DCMTK's parser takes process-wide locks (its settings, its dictionary) for
// every element it reads, so parsers beyond a few only queue on them: on
// eight cores, four helpers file a quiet machine's folder a tenth faster
// than three, and a machine busy with other work no slower.
std::size_t ParseHelpers(std::size_t files) {
    constexpr std::size_t MostHelpers = 4;
    return std::min(MostHelpers, ParallelThreadCount(files) - 1);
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
    if (!file.dataset || !InstanceUidsAreUids(*file.dataset, path)) return false;
    directory.AddFile(file.dataset, path);
    return true;
}

std::size_t FileDicomFolder(DicomDirectory& directory, const String& folder, bool recursive,
                            std::uint32_t maxReadLength) {
    // The caller keeps the tree alive for the whole call; no ownership taken.
    const std::shared_ptr<DicomDirectory> fixed(std::shared_ptr<DicomDirectory>(), &directory);
    return FileDicomFolder([&fixed] { return fixed; }, folder, recursive, maxReadLength);
}

std::size_t FileDicomFolder(const std::function<std::shared_ptr<DicomDirectory>()>& target, const String& folder,
                            bool recursive, std::uint32_t maxReadLength) {
    std::vector<String> paths;
    ForEachFileInFolder(folder, recursive, [&](String path) { paths.push_back(std::move(path)); });
    // Parsing and making each image ready, the most of the time, run ahead on
    // a few threads; the filing links the images in listing order on this
    // one, so the first file of each node, whose values the node shows, is
    // the one a single thread would have filed first.
    struct ReadAhead {
        DicomFileRead read;  // holds the head until the file is filed
        FilableImage filable;
    };
    std::vector<ReadAhead> slots(ParseWindow);
    std::size_t filed = 0;
    ProduceAheadInOrder(
        paths.size(), ParseWindow, ParseHelpers(paths.size()),
        [&](std::size_t index) {
            ReadAhead& slot = slots[index % ParseWindow];
            slot.read = ReadFilableDataset(paths[index], maxReadLength);
            if (slot.read.dataset && !InstanceUidsAreUids(*slot.read.dataset, paths[index])) slot.read = {};
            if (slot.read.dataset) slot.filable = PrepareFiling(slot.read.dataset, paths[index]);
        },
        [&](std::size_t index) {
            const ReadAhead slot = std::move(slots[index % ParseWindow]);
            if (!slot.read.dataset) return;
            const std::shared_ptr<DicomDirectory> directory = target();
            if (!directory) return;
            directory->AddFile(slot.filable);
            ++filed;
        });
    return filed;
}
