#pragma once
// Walking folders: a sorted tree of the files whose names hold a filter text,
// and a plain walk that reports every file as the file system lists it.
// Hidden entries (names beginning with a dot) are left out of both.
#include <functional>
#include <vector>

#include "foundation/text/String.h"

class DirectoryTree {
public:
    DirectoryTree() = default;

    // Refills the node from `folder` (no trailing separator): the paths of the
    // files whose names hold `filter` byte for byte (an empty filter takes
    // every file) as folder + "\" + name, and, when `recursive`, one child
    // node per sub-folder scanned the same way. Files and children are sorted
    // by path, byte-wise.
    void Scan(const String& folder, bool recursive, const String& filter);

    // The node's files, then each child's, depth first.
    std::vector<String> GetAllFiles() const;

    String path;
    bool recursive = false;
    std::vector<DirectoryTree> children;
    std::vector<String> files;

private:
    void AppendAllFiles(std::vector<String>& all) const;
};

// Calls `function` with folder + name for every file of `folder` (which ends
// with a backslash) in the order the file system lists them; with
// `recursive`, a sub-folder is walked (as folder + name + "\") where it is
// met, before the listing goes on.
void ForEachFileInFolder(const String& folder, bool recursive,
                         const std::function<void(String)>& function);
