#pragma once
// The argument vectors that make zenity and kdialog show the system's file
// dialogs: pure data, so that what a person would see is checked without one.
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs/FileDialogs.h"

namespace platform {

// The (display text, pattern) pairs of a NUL-separated filter text. A last
// display text without its pattern (the default "All Files (*.*)") matches
// every file.
std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& filter);

// One filter pattern as the dialog programs match it: "*.*" means every
// file; letters match either case, as the system's file names do
// ("*.stl" gives "*.[sS][tT][lL]").
std::string HostPattern(const std::string& pattern);

// The folder a dialog opens in: the request's folder as a native absolute
// path when it exists, else `home` ("c:\" never exists here).
std::string DialogFolder(const std::string& folder, const std::string& home);

// The path a dialog starts from: the proposed name inside the dialog folder
// (a proposed full path keeps its own folder while that exists), or the
// folder itself, ending with "/", when nothing is proposed.
std::string DialogStartPath(const FileDialogRequest& request, const std::string& home);

std::vector<std::string> ZenityArguments(const FileDialogRequest& request,
                                         const std::string& startPath);
std::vector<std::string> KdialogArguments(const FileDialogRequest& request,
                                          const std::string& startPath);

}  // namespace platform
