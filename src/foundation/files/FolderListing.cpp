/*
 * Lists one directory level through error-code calls, so an entry whose type cannot be read is
 * left out and an unreadable size becomes 0.
 */
#include "foundation/files/FolderListing.h"

#include <filesystem>
#include <system_error>

#include "foundation/paths/NativePath.h"

namespace fs = std::filesystem;

std::vector<FolderEntry> ListFolder(const String& folder, FileSizes sizes) {
    std::vector<FolderEntry> entries;
    std::error_code error;
    fs::directory_iterator it(ToNativePath(folder), error);
    // An error while stepping ends the loop, and the entries gathered until then are still
    // returned.
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        String name(it->path().filename().string());
        // The iterator itself never yields "." and "..".
        if (name.find('\\') != String::npos) continue;
        std::error_code typeError;
        // is_directory follows links, so the entry itself is asked first; a link to a regular file
        // is still listed as a file.
        const bool link = it->is_symlink(typeError);
        if (it->is_directory(typeError)) {
            if (!link) entries.push_back({std::move(name), true, 0});
        } else if (it->is_regular_file(typeError)) {
            std::uint64_t size = 0;
            if (sizes == FileSizes::Read) {
                const std::uintmax_t read = it->file_size(typeError);
                size = typeError ? 0 : std::uint64_t(read);
            }
            entries.push_back({std::move(name), false, size});
        }
    }
    return entries;
}

bool IsHiddenName(const String& name) { return !name.empty() && name.front() == '.'; }
