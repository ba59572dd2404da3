/*
 * Gathers the files and folders under a folder, leaving out certain names and the log being
 * written. Scan appends to lists held by the object, so the results of several calls add up.
 * SortFiles then reorders the files alone.
 */
#include "foundation/FileList.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "foundation/FolderListing.h"
#include "foundation/Log.h"
#include "foundation/NativePath.h"
#include "foundation/Paths.h"

namespace {

// The texts match anywhere in a name, so "a.dbx" is excluded by ".db"; a folder that matches is
// not entered either.
bool NeverTravels(const String& name) {
    static const char* const excluded[] = {"Plimbrack", "Pernax", ".svn", ".zip",
                                           ".db",       ".ilk",   ".pdb", ".map"};
    for (const char* text : excluded) {
        if (name.find(text) != String::npos) return true;
    }
    return false;
}

// The log the calling thread is writing: sending it while it grows would
// send a torn copy. Its path is relative to the working directory while the
// listing's paths are absolute, so the files are compared, not the texts.
bool IsCurrentLog(const String& path) {
    const String log = LogGetCurrentPath();
    if (log.empty()) return false;
    std::error_code error;
    // With the error argument a failed comparison returns false instead of throwing, and the file
    // stays in the list.
    return std::filesystem::equivalent(ToNativePath(path), ToNativePath(log), error);
}

// Ordering ignores the first five characters of a name: "0002_b" sorts after "0009_a".
String SortKey(const FileListEntry& entry) { return GetFileNamePart(entry.path).Substring(5); }

}  // namespace

void FileList::Scan(const String& folder, bool recursive, const String& extension) {
    const String scope = "FileList Checking Directory: " + folder;
    LogBegin(scope);
    for (const FolderEntry& entry : ListFolder(folder)) {
        // Joined without a separator, so folder must already end in one, as the call for
        // subfolders ensures.
        const String path = folder + entry.name;
        if (NeverTravels(entry.name) || IsCurrentLog(path)) continue;
        if (!entry.folder) {
            if (extension.empty() || GetFileExtension(entry.name.Trim()) == extension)
                files.push_back({path, entry.size});
            continue;
        }
        directories.push_back({path, 0});
        if (recursive) Scan(path + "\\", false, String());
    }
    LogEnd(scope);
}

// Selection sort; smallestKey is kept across the inner loop so that only the challenger's key is
// built per comparison.
void FileList::SortFiles() {
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::size_t smallest = i;
        String smallestKey = SortKey(files[i]);
        for (std::size_t j = i + 1; j < files.size(); ++j) {
            String key = SortKey(files[j]);
            if (key < smallestKey) {
                smallest = j;
                smallestKey = std::move(key);
            }
        }
        if (smallest != i) std::swap(files[i], files[smallest]);
    }
}
