/*
 * Walks a folder, filters files by ending and offers each match to the readers until one returns a
 * volume.
 */
#include "import/nifti/VolumeFileCollection.h"

#include <algorithm>

#include "foundation/files/DirectoryTree.h"
#include "import/nifti/VolumeFileReaders.h"

String VolumeFileEnding(const String& path) {
    for (const char* ending : VolumeFileEndings)
        if (path.EndsWith(ending)) return ending;
    return String();
}

bool AddVolumeFileToCollection(NiftiCollection& collection, const String& folder, const String& path) {
    if (VolumeFileEnding(path).empty()) return false;
    NiftiFile::Pointer file = ReadNiftiImage(path);
    if (!file) file = ReadMetaImage(path);
    if (!file) file = ReadNrrdImage(path);
    if (!file) return false;
    // Folder "C:\scan" has 7 characters, so "C:\scan\sub\a.nii" becomes "\sub\a.nii"; the minimum
    // keeps the start within a shorter path.
    file->SetName(String(path.substr(std::min(folder.size(), path.size()))));
    collection.AddFile(file);
    return true;
}

int AddVolumeFolderToCollection(NiftiCollection& collection, const String& folder) {
    int added = 0;
    ForEachFileInFolder(folder + "\\", true, [&](const String& path) {
        // Skipped and unreadable files leave the count unchanged.
        if (AddVolumeFileToCollection(collection, folder, path)) ++added;
    });
    return added;
}
