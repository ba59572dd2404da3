#include "app/document/SaveFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/document/EnvironmentExpansion.h"
#include "foundation/files/File.h"
#include "foundation/files/FileSystem.h"
#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"
#include "gl/window/RemoteSession.h"

namespace {

String WithTrailingBackslash(String text) {
    if (!text.EndsWith("\\")) text += "\\";
    return text;
}

// The text up to the first line feed, without the white space around it:
// the backslash appended next would otherwise keep a line's trailing blanks,
// or the carriage return of a line ended CR LF, inside the folder's name.
std::optional<String> ReadFirstLine(const String& path) {
    if (!FileExists(path)) return std::nullopt;
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    String line(std::string(bytes.begin(), bytes.end()));
    const std::size_t end = line.find('\n');
    if (end != std::string::npos) line.resize(end);
    return line.Trim();
}

// Empty when the configured folder cannot be used.
String ConfiguredSaveFolder() {
    const std::optional<String> line = ReadFirstLine(WorkingDirectory + "\\save_to.cfg");
    // A blank line would become the file-system root.
    if (!line || std::all_of(line->begin(), line->end(), [](unsigned char c) { return std::isspace(c); })) return {};
    const std::optional<String> expanded = ExpandEnvironmentText(WithTrailingBackslash(*line));
    if (!expanded) return {};
    const String folder = WithTrailingBackslash(expanded->Trim());
    MakeDirectoryPath(folder);
    std::error_code error;
    if (!std::filesystem::is_directory(ToNativePath(folder), error)) return {};
    return folder;
}

}  // namespace

String DefaultSaveFolder() { return WorkingDirectory + "\\Viewer\\Vumo\\SaveFiles\\"; }

String DecideSaveFolder() {
    String folder;
    if (IsRemoteSession()) folder = ConfiguredSaveFolder();
    if (folder.empty()) folder = DefaultSaveFolder();
    return folder;
}
