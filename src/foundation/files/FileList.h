#pragma once
// Folders and files with their sizes, for whole-folder transfers to and from
// the relay servers and for overlay pictures. Files that never travel (the
// live log, archives, debugger databases, version-control folders) are left
// out.
#include <cstdint>
#include <vector>

#include "foundation/text/String.h"

struct FileListEntry {
    String path;
    std::uint64_t size = 0;  // 0 for folders
};

class FileList {
public:
    FileList() = default;

    // Appends the entries of `folder` (ending with a backslash) as folder +
    // name: every folder to `directories`, and to `files` every file whose
    // extension equals `extension` exactly (any file when it is empty). With
    // `recursive`, each folder found is listed one level further, all of its
    // files and folders, whatever the extension; that level is not entered.
    // The scan is a log scope "FileList Checking Directory: " + folder.
    void Scan(const String& folder, bool recursive, const String& extension);

    // Orders `files` by file-name part less its first five characters
    // (selection sort; of equal keys the first comes first).
    void SortFiles();

    std::vector<FileListEntry> directories;
    std::vector<FileListEntry> files;
};
