#include "import/bodyarea/ScansFolderWalk.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <itkMultiThreaderBase.h>

#include <memory>
#include <vector>

#include "foundation/files/DirectoryTree.h"
#include "import/dicom/DicomTag.h"
#include "import/dicom/DicomText.h"
#include "import/scan/DicomFileFiling.h"

namespace {

// What the tree compares every file by when it files it. Values longer than
// the read length would be fetched from the file one by one while filing;
// fetched here, they come in on the parsing threads.
constexpr DicomTag IdentityTags[] = {DicomTags::PatientID, DicomTags::PatientName, DicomTags::StudyInstanceUID,
                                     DicomTags::SeriesInstanceUID};

std::shared_ptr<DcmDataset> ReadScanFile(const String& path) {
    std::shared_ptr<DcmDataset> dataset = ReadFilableDataset(path, ScansWalkReadLength);
    if (dataset)
        for (const DicomTag tag : IdentityTags) DicomTagString(*dataset, tag);
    return dataset;
}

}  // namespace

DicomDirectory::Pointer WalkScansFolder(const String& folder) {
    // The loader passes the folder with its backslash; one is enough.
    const String root = folder.EndsWith("\\") ? folder : String(folder + "\\");
    std::vector<String> paths;
    ForEachFileInFolder(root, true, [&](String path) { paths.push_back(std::move(path)); });

    // Parsing is most of the walk, and every file parses on its own: the
    // files are parsed on the pool, each into its own slot, and filed
    // afterwards in the order they were listed, so the tree is the one a
    // file-by-file walk makes (the first file of a series still classifies it).
    std::vector<std::shared_ptr<DcmDataset>> datasets(paths.size());
    if (!paths.empty()) {
        auto threader = itk::MultiThreaderBase::New();
        threader->ParallelizeArray(
            0, paths.size(), [&](itk::SizeValueType i) { datasets[i] = ReadScanFile(paths[i]); }, nullptr);
    }
    auto directory = std::make_shared<DicomDirectory>();
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (datasets[i]) directory->AddFile(datasets[i], paths[i]);
    return directory;
}
