#include "import/bodyarea/ScansFolderWalk.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>

#include <memory>
#include <vector>

#include "foundation/files/DirectoryTree.h"
#include "foundation/threads/ParallelFor.h"
#include "import/scan/DicomFileFiling.h"

DicomDirectory::Pointer WalkScansFolder(const String& folder) {
    // The loader passes the folder with its backslash; one is enough.
    const String root = folder.EndsWith("\\") ? folder : String(folder + "\\");
    std::vector<String> paths;
    ForEachFileInFolder(root, true, [&](String path) { paths.push_back(std::move(path)); });

    // Parsing is most of the walk, and every file parses on its own: the
    // files are parsed several at once, each into its own slot, and filed
    // afterwards in the order they were listed, so the tree is the one a
    // file-by-file walk makes (the first file of a series still classifies it).
    // Each file's head is held until it is filed, so the values filing reads
    // come from memory.
    std::vector<DicomFileRead> files(paths.size());
    ParallelFor(paths.size(), [&](std::size_t i) { files[i] = ReadFilableDataset(paths[i], ScansWalkReadLength); });
    auto directory = std::make_shared<DicomDirectory>();
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (files[i].dataset) directory->AddFile(files[i].dataset, paths[i]);
    return directory;
}
