// The updater's work on the program's folder: the copy of what it received
// over "Viewer\" and the clean-up of the log folder. Neither follows or makes
// a symbolic link: a link planted in the received tree or in the program's
// folder would otherwise carry the copy or the deletion elsewhere.
#include <filesystem>
#include <system_error>

#include "foundation/files/File.h"
#include "foundation/files/FileList.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "server/updater/Runner.h"

namespace fs = std::filesystem;

namespace {

// The folder part of a copy's source: "Download\*.*" is the contents of
// "Download\".
String WithoutWildcard(const String& from) {
    const String wildcard = "*.*";
    if (from.size() >= wildcard.size() && from.compare(from.size() - wildcard.size(), wildcard.size(), wildcard) == 0)
        return from.Substring(0, from.size() - wildcard.size());
    return from;
}

bool IsLink(const fs::path& path) {
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(path, error));
}

// Every file and folder below `from` copied to the same place below `to`,
// existing files replaced. False when something could not be copied.
bool CopyTree(const fs::path& from, const fs::path& to) {
    std::error_code error;
    if (IsLink(to) || (!fs::is_directory(to, error) && !fs::create_directories(to, error))) {
        Log("Copy Directory cannot make '" + String(to.string()) + "'");
        return false;
    }
    bool copied = true;
    fs::recursive_directory_iterator it(from, fs::directory_options::none, error), end;
    if (error) return false;
    for (; it != end; it.increment(error)) {
        if (error) return false;
        const fs::path target = to / fs::relative(it->path(), from, error);
        const fs::file_status status = it->symlink_status(error);
        if (fs::is_symlink(status)) {
            Log("Copy Directory skips the link '" + String(it->path().string()) + "'");
            continue;
        }
        if (IsLink(target)) {
            Log("Copy Directory does not write through the link '" + String(target.string()) + "'");
            if (fs::is_directory(status)) it.disable_recursion_pending();
            copied = false;
            continue;
        }
        if (fs::is_directory(status)) {
            if (!fs::is_directory(target, error)) fs::create_directory(target, error);
            if (error) copied = false;
        } else if (fs::is_regular_file(status)) {
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, error);
            if (error) {
                Log("Copy Directory could not copy '" + String(it->path().string()) + "': " + error.message());
                copied = false;
            }
        }
    }
    return copied;
}

bool IsOwnLog(const String& path) {
    if (LogIsCurrentFile(path)) return true;
    const String own = LogGetCurrentPath();
    std::error_code error;
    return !own.empty() && fs::equivalent(ToNativePath(path), ToNativePath(own), error);
}

// A regular file (no link) whose folder lies inside the log folder.
bool IsLogFileBelow(const fs::path& file, const fs::path& logs) {
    if (!fs::is_regular_file(fs::symlink_status(file))) return false;
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(file.parent_path(), error);
    if (error) return false;
    const fs::path root = fs::weakly_canonical(logs, error);
    if (error) return false;
    auto in = folder.begin();
    for (auto part = root.begin(); part != root.end(); ++part, ++in) {
        if (part->empty()) break;
        if (in == folder.end() || *in != *part) return false;
    }
    return true;
}

}  // namespace

bool Runner::CopyDirectory(const String& from, const String& to) {
    LogBegin("Copy Directory");
    const String source = WorkingDirectory + "\\" + from;
    const String target = WorkingDirectory + "\\" + to;
    if (source.size() > kLongestCopyPath || target.size() > kLongestCopyPath) {
        LogEnd("Copy Directory");
        return false;
    }
    Log("Copy Directory From: '" + source + "'");
    Log("Copy Directory To: '" + target + "'");
    LogEnd("Copy Directory");

    const fs::path sourceFolder = ToNativePath(WorkingDirectory + "\\" + WithoutWildcard(from));
    // Nothing received makes nothing to copy.
    std::error_code error;
    if (!fs::exists(fs::symlink_status(sourceFolder, error))) return true;
    if (IsLink(sourceFolder) || !fs::is_directory(sourceFolder, error)) return false;
    return CopyTree(sourceFolder, ToNativePath(target));
}

void Runner::CleanLogs() {
    const String folder = WorkingDirectory + "\\Viewer\\Logs\\";
    FileList list;
    list.Scan(folder, true, String());
    list.SortFiles();
    if (list.files.size() <= kLogsKept) return;
    const fs::path logs = ToNativePath(folder);
    const std::size_t surplus = list.files.size() - kLogsKept;
    for (std::size_t i = 0; i < surplus; ++i) {
        const String& path = list.files[i].path;
        if (IsOwnLog(path)) continue;
        const fs::path native = ToNativePath(path);
        if (!IsLogFileBelow(native, logs)) continue;
        Log("Deleting: " + path);
        std::error_code error;
        fs::remove(native, error);
    }
}
