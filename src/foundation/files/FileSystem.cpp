#include "foundation/files/FileSystem.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "foundation/process/Debugger.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "foundation/time/TimeStamp.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t LongestDeletablePath = 519;

// The absolute form of a native path with ".", ".." and links resolved as far
// as the path exists, and without a trailing separator.
fs::path Resolved(const fs::path& native) {
    std::error_code error;
    fs::path absolute = fs::absolute(native, error);
    if (error) return fs::path();
    fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error) resolved = absolute.lexically_normal();
    if (!resolved.has_filename() && resolved.has_relative_path()) resolved = resolved.parent_path();
    return resolved;
}

// True when `inner` is `outer` or lies anywhere below it.
bool IsSameOrInside(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

// Deleting the root, the working directory or a folder that holds it would
// take the program's own data with it, whatever the caller meant.
bool MayDelete(const String& path) {
    if (path.empty()) return false;
    const fs::path target = Resolved(ToNativePath(path));
    if (target.empty() || target == target.root_path()) return false;

    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (error || IsSameOrInside(Resolved(current), target)) return false;
    if (!WorkingDirectory.empty() && IsSameOrInside(Resolved(ToNativePath(WorkingDirectory)), target))
        return false;
    return true;
}

}  // namespace

bool FileExists(const String& path) {
    if (path.empty()) return false;
    const std::string native = ToNativePath(path);
    // Only regular files: a folder cannot be opened as a file, and opening a
    // pipe to test it would wait for a writer.
    std::error_code error;
    if (!fs::is_regular_file(native, error)) return false;
    std::ifstream file(native, std::ios::binary);
    return file.is_open();
}

bool NothingAtPath(const String& path) {
    if (path.empty()) return false;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(ToNativePath(path), error);
    return status.type() == fs::file_type::not_found;
}

bool RenameFile(const String& from, const String& to, String* reason) {
    std::error_code error;
    fs::rename(ToNativePath(from), ToNativePath(to), error);
    if (error && reason) *reason = String(error.message());
    return !error;
}

std::optional<String> MoveFileAside(const String& path) {
    const String base = path + ".bad-" + TimeStamp::Now().Format("%Y%m%d-%H%M%S");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const String aside = attempt == 0 ? base : String(base + "-" + String(attempt));
        if (!NothingAtPath(aside)) continue;
        if (!RenameFile(path, aside)) return std::nullopt;
        return aside;
    }
    return std::nullopt;
}

int DeleteFolder(const char* path) {
    if (DebuggerAttached()) return 0;
    const String text(path);
    Log("Removing '" + text + "'", true);

    String folder = text;
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    if (folder.size() > LongestDeletablePath) return DeleteFolderTooLong;
    if (!MayDelete(folder)) {
        Log("Refusing to remove '" + text + "'", true);
        return DeleteFolderRefused;
    }

    const std::string native = ToNativePath(folder);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(native, error))) return DeleteFolderFailed;
    fs::remove_all(native, error);
    return error ? DeleteFolderFailed : 0;
}
