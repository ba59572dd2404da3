#include "foundation/files/FileList.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "foundation/files/FolderListing.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"

namespace {

bool NeverTravels(const String& name) {
    static const char* const excluded[] = {"Plimbrack", "Pernax", ".svn", ".zip",
                                           ".db",       ".ilk",   ".pdb", ".map"};
    for (const char* text : excluded) {
        if (name.find(text) != String::npos) return true;
    }
    return false;
}

// The native path of the log the calling thread is writing, empty when there
// is none: sending it while it grows would send a torn copy.
std::string LiveLogPath() {
    const String log = LogGetCurrentPath();
    return log.empty() ? std::string() : ToNativePath(log);
}

// The log's path is relative to the working directory while the listing's
// paths are absolute, so the files are compared, not the texts.
bool IsSameFile(const String& path, const std::string& native) {
    std::error_code error;
    return std::filesystem::equivalent(ToNativePath(path), native, error);
}

String SortKey(const FileListEntry& entry) { return GetFileNamePart(entry.path).Substring(5); }

}  // namespace

void FileList::Scan(const String& folder, bool recursive, const String& extension) {
    const String scope = "FileList Checking Directory: " + folder;
    LogBegin(scope);
    // Looked up once per folder; only an entry of the log's name is compared
    // as a file. Without a log the name is empty and matches no entry.
    const std::string liveLog = LiveLogPath();
    const std::string liveLogName = std::filesystem::path(liveLog).filename().string();
    for (const FolderEntry& entry : ListFolder(folder)) {
        const String path = folder + entry.name;
        if (NeverTravels(entry.name)) continue;
        if (entry.name == liveLogName && IsSameFile(path, liveLog)) continue;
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
