/*
 * Turns a file dialog request into the command line of zenity or kdialog. DialogStartPath settles
 * where the dialog opens, with DialogFolder choosing the folder, and its result is handed to
 * ZenityArguments or KdialogArguments. Both split the request's filter through FilterPairs and
 * Patterns, but write it in their program's own form. The first argument is the bare program name,
 * which a caller that needs a full path has to replace. Nothing is kept between calls; the file
 * system is only asked whether folders exist.
 */
#include "platform/dialogs/DialogArguments.h"

#include <filesystem>
#include <system_error>

#include "foundation/paths/NativePath.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Removes blanks only, not tabs; a text of nothing but blanks becomes empty, which Patterns then
// drops.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The patterns of one filter entry: the system separates them with ";".
std::vector<std::string> Patterns(const std::string& patterns) {
    std::vector<std::string> result;
    std::size_t start = 0;
    // The `<=` allows one last empty piece after a closing ";", which is dropped below: "*.stl;
    // *.obj;" gives "*.stl" and "*.obj".
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        std::string pattern = Trimmed(patterns.substr(start, end - start));
        if (!pattern.empty()) result.push_back(std::move(pattern));
        start = end + 1;
    }
    return result;
}

// With the error code overload, a path that cannot be examined counts as no directory instead of
// throwing.
bool IsDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// An empty folder becomes "/".
std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < filter.size()) {
        // The NULs are ordinary characters inside the string, so its size bounds the search, not
        // the first NUL.
        std::size_t end = filter.find('\0', start);
        if (end == std::string::npos) end = filter.size();
        // An empty part ends the list, as the double NUL does.
        if (end == start) break;
        parts.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    // Parts are taken two at a time: "STL", "*.stl", "All" gives ("STL", "*.stl") and ("All",
    // "*").
    for (std::size_t i = 0; i < parts.size(); i += 2)
        pairs.emplace_back(parts[i], i + 1 < parts.size() ? parts[i + 1] : "*");
    return pairs;
}

std::string HostPattern(const std::string& pattern) {
    // Taken literally, "*.*" would leave out names without a dot.
    if (pattern == "*.*") return "*";
    std::string host;
    // Only ASCII letters get a bracket pair, lower case first, so "*.S" gives "*.[sS]"; digits,
    // wildcards and the bytes of UTF-8 characters pass unchanged.
    for (char c : pattern) {
        const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
        if (!lower && !upper) {
            host += c;
            continue;
        }
        const char other = lower ? char(c - 'a' + 'A') : char(c - 'A' + 'a');
        host += '[';
        host += lower ? c : other;
        host += lower ? other : c;
        host += ']';
    }
    return host;
}

std::string DialogFolder(const std::string& folder, const std::string& home) {
    if (!folder.empty()) {
        const fs::path native = ToNativePath(String(folder));
        // A drive text such as "c:\" turns into a relative name that may
        // happen to exist below the working directory: never take one.
        const bool driveText = folder.size() >= 2 && folder[1] == ':';
        std::error_code error;
        if (!driveText && IsDirectory(native)) {
            // "." and ".." are folded as text, so "/a/b/../" becomes "/a/" and then loses its
            // slash below; the size test keeps the root "/" whole. If the absolute path cannot be
            // formed, the home folder is used.
            std::string absolute = fs::absolute(native, error).lexically_normal().string();
            if (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
            if (!error) return absolute;
        }
    }
    return home;
}

std::string DialogStartPath(const FileDialogRequest& request, const std::string& home) {
    const std::string folder = DialogFolder(request.folder, home);
    if (request.kind == FileDialogKind::Folder || request.proposedName.empty())
        return WithTrailingSlash(folder);
    const fs::path proposed(request.proposedName);
    // When the proposed path's folder is gone, only its file name survives: "/gone/part.stl" with
    // the dialog folder "/data" gives "/data/part.stl". A proposal ending with "/" has no file
    // name and gives just the dialog folder.
    if (proposed.is_absolute() && IsDirectory(proposed.parent_path())) return request.proposedName;
    const std::string name = proposed.filename().string();
    return name.empty() ? WithTrailingSlash(folder) : WithTrailingSlash(folder) + name;
}

std::vector<std::string> ZenityArguments(const FileDialogRequest& request,
                                         const std::string& startPath) {
    std::vector<std::string> arguments = {"zenity", "--file-selection"};
    switch (request.kind) {
        case FileDialogKind::Open:
            break;
        case FileDialogKind::Save:
            arguments.insert(arguments.end(), {"--save", "--confirm-overwrite"});
            break;
        case FileDialogKind::Folder:
            arguments.push_back("--directory");
            break;
    }
    if (!request.title.empty()) arguments.push_back("--title=" + request.title);
    arguments.push_back("--filename=" + startPath);
    if (request.kind != FileDialogKind::Folder) {
        for (const auto& [display, patterns] : FilterPairs(request.filter)) {
            // zenity takes the display text, a "|" and the patterns separated by blanks, such as
            // "STL | *.[sS][tT][lL]". Each entry becomes an option of its own.
            std::string filter = "--file-filter=" + display + " |";
            for (const std::string& pattern : Patterns(patterns)) {
                filter += ' ';
                filter += HostPattern(pattern);
            }
            arguments.push_back(std::move(filter));
        }
    }
    // An owner of 0 means that there is no window to attach to.
    if (request.owner != 0) arguments.push_back("--attach=" + std::to_string(request.owner));
    return arguments;
}

std::vector<std::string> KdialogArguments(const FileDialogRequest& request,
                                          const std::string& startPath) {
    std::vector<std::string> arguments = {"kdialog"};
    if (!request.title.empty()) arguments.insert(arguments.end(), {"--title", request.title});
    if (request.owner != 0)
        arguments.insert(arguments.end(), {"--attach", std::to_string(request.owner)});
    switch (request.kind) {
        case FileDialogKind::Open:
            arguments.push_back("--getopenfilename");
            break;
        case FileDialogKind::Save:
            // kdialog asks before overwriting a file on its own.
            arguments.push_back("--getsavefilename");
            break;
        case FileDialogKind::Folder:
            // Choosing a directory takes the start path alone, so this returns before any filter
            // is added.
            arguments.insert(arguments.end(), {"--getexistingdirectory", startPath});
            return arguments;
    }
    // kdialog reads these by position: the start path has to come straight after the mode option
    // and before the filter.
    arguments.push_back(startPath);
    // KDE's filter lines: "pattern pattern|display text", one per entry.
    std::string filter;
    for (const auto& [display, patterns] : FilterPairs(request.filter)) {
        if (!filter.empty()) filter += '\n';
        // Patterns go out as written, without the bracket pairs zenity gets; only "*.*" is widened
        // to "*". ("STL", "*.stl;*.obj") gives "*.stl *.obj|STL".
        std::string hostPatterns;
        for (const std::string& pattern : Patterns(patterns))
            hostPatterns += (hostPatterns.empty() ? "" : " ") + (pattern == "*.*" ? "*" : pattern);
        filter += hostPatterns + "|" + display;
    }
    if (!filter.empty()) arguments.push_back(filter);
    return arguments;
}

}  // namespace platform
