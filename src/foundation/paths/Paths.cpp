/*
 * Cuts and joins path texts, and creates folders on disk. The text functions mostly pass their
 * result through NormalizePath, while MakeDirectoryPath alone touches the file system and converts
 * its path with ToNativePath first. Folder functions cut at either separator; the file name
 * functions look for a backslash only, so "a/b.txt" counts there as one name.
 */
#include "foundation/paths/Paths.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "foundation/paths/NativePath.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Separators = "\\/";

}  // namespace

String NormalizePath(const String& path) {
    return path.ReplaceAll("\\\\", "\\").ReplaceAll("\\.\\", "\\").ReplaceAll("/", "\\");
}

void MakeDirectoryPath(const String& path) {
    static std::mutex lock;
    const std::size_t last = path.find_last_of(Separators);
    // Without a separator, or with the only one in front as in "/file", there is no folder to
    // create.
    if (last == String::npos || last == 0) return;
    std::lock_guard<std::mutex> guard(lock);
    // Taking an error code keeps create_directories from throwing on failure.
    std::error_code error;
    fs::create_directories(ToNativePath(path.Substring(0, last)), error);
}

String GetDirectoryOfPath(const String& path) {
    // Paths here mix the working directory's native separators with the
    // system's backslashes: the folder holding the file is the text before
    // whichever separator comes last.
    const std::size_t last = path.find_last_of(Separators);
    return NormalizePath(last == String::npos ? path : path.Substring(0, last));
}

String GetFileNamePart(const String& path) {
    const std::size_t last = path.rfind('\\');
    return last == String::npos ? path : NormalizePath(path.Substring(last));
}

String GetFileName(const String& path) {
    const std::size_t last = path.rfind('\\');
    return last == String::npos ? path : path.Substring(last + 1);
}

String GetFileExtension(const String& path) {
    const std::size_t dot = path.rfind('.');
    return dot == String::npos ? String() : NormalizePath(path.Substring(dot));
}

String MakeLogsPath(const String& path, const String& logsFolder, const String&) {
    const String namePart = GetFileNamePart(path);
    if (namePart == logsFolder) return NormalizePath("Viewer\\Logs\\" + logsFolder);
    // A name part cut at a backslash still starts with it, so the join doubles the separator and
    // NormalizePath makes it single again.
    return NormalizePath("Viewer\\Logs\\" + logsFolder + "\\" + namePart);
}

String MakeUserFolderPath(const String& path, const String&, const String& userFolder) {
    return NormalizePath("Viewer\\Vumo\\" + userFolder + "\\" + GetFileNamePart(path));
}
