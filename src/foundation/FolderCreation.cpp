/*
 * Cuts a path at its last slash or backslash and creates the folders before it; without a
 * separator, or with only a leading one, it does nothing.
 */
#include "foundation/FolderCreation.h"

#include <filesystem>
#include <system_error>

#include "foundation/NativePath.h"

void CreateFoldersOfPath(const String& path) {
    const std::size_t last = path.find_last_of("\\/");
    if (last == String::npos || last == 0) return;
    std::error_code error;
    std::filesystem::create_directories(ToNativePath(path.Substring(0, last)), error);
}
