/*
 * Lists folders through ListFolder, either into a tree of sorted nodes or straight to a callback.
 * Scan fills a node and calls itself on each new child; GetAllFiles later flattens the tree
 * without touching the disk.
 */
#include "foundation/files/DirectoryTree.h"

#include <algorithm>

#include "foundation/files/FolderListing.h"

void DirectoryTree::Scan(const String& folder, bool recurse, const String& filter) {
    path = folder;
    recursive = recurse;
    files.clear();
    children.clear();
    for (const FolderEntry& entry : ListFolder(folder, FileSizes::Skipped)) {
        if (IsHiddenName(entry.name)) continue;
        const String entryPath = folder + "\\" + entry.name;
        if (!entry.folder) {
            // The filter applies to file names alone. Sub-folders are entered whatever their name
            // and keep a node even when nothing in them matches.
            if (entry.name.find(filter) != String::npos) files.push_back(entryPath);
        } else if (recursive) {
            children.emplace_back().Scan(entryPath, recursive, filter);
        }
    }
    std::sort(files.begin(), files.end());
    std::sort(children.begin(), children.end(),
              [](const DirectoryTree& a, const DirectoryTree& b) { return a.path < b.path; });
}

std::vector<String> DirectoryTree::GetAllFiles() const {
    std::vector<String> all;
    AppendAllFiles(all);
    return all;
}

// All levels append to one shared vector, so no list is built per child.
void DirectoryTree::AppendAllFiles(std::vector<String>& all) const {
    all.insert(all.end(), files.begin(), files.end());
    for (const DirectoryTree& child : children) child.AppendAllFiles(all);
}

void ForEachFileInFolder(const String& folder, bool recursive,
                         const std::function<void(String)>& function) {
    for (const FolderEntry& entry : ListFolder(folder, FileSizes::Skipped)) {
        if (IsHiddenName(entry.name)) continue;
        if (!entry.folder)
            function(folder + entry.name);
        else if (recursive)
            ForEachFileInFolder(folder + entry.name + "\\", recursive, function);
    }
}
