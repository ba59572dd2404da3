#pragma once
// One folder's entries as the directory walkers see them: the common ground
// of DirectoryTree, ForEachFileInFolder and FileList.
#include <cstdint>
#include <vector>

#include "foundation/text/String.h"

struct FolderEntry {
    String name;
    bool folder = false;
    std::uint64_t size = 0;  // files only, when sizes were asked for
};

// A file's size costs a call to the file system per file; walkers that only
// open the files go without.
enum class FileSizes { Read, Skipped };

// The entries of `folder` (a path text, with or without a trailing
// backslash) in the order the file system lists them, without "." and "..".
// Only regular files and real folders are listed: a link to a folder is not
// followed (a link back to a parent would never end), pipes and devices are
// no files to read, and a name holding a backslash cannot be written as a
// path text without naming some other path. A folder that cannot be listed
// gives nothing.
std::vector<FolderEntry> ListFolder(const String& folder, FileSizes sizes = FileSizes::Read);

// Hidden entries: names that begin with a dot, the host's convention.
bool IsHiddenName(const String& name);
