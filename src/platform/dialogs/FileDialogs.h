#pragma once
// The system's file and folder dialogs. The host has no common dialogs of its
// own, so a dialog program shows them: zenity, or kdialog where only that is
// installed, started with an argument vector (never through a shell). Tests
// answer dialogs from a script instead, so no run ever waits for a person.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class FileDialogKind { Open, Save, Folder };

// What a dialog is asked to show. Texts are the system's own: the filter as
// pairs of display text and pattern each ended by a NUL, the folder as a
// backslash path text.
struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::string title;   // empty: the dialog program's own title
    std::string filter;  // "STL File (*.stl)\0*.stl\0All Files (*.*)\0*.*\0"
    std::string folder;  // "c:\" or a folder that does not exist: the home folder
    std::string proposedName;  // the previous choice, offered again
    std::uint64_t owner = 0;   // window system id of the owner window; 0 for none

    bool operator==(const FileDialogRequest&) const = default;
};

// Shows the dialog and waits until it closes. The chosen path, or nullopt
// when the user cancelled or no dialog could be shown. Without a dialog
// program one log line says so, once per process, and every dialog counts as
// cancelled.
std::optional<std::string> ShowFileDialog(const FileDialogRequest& request);

// The environment variable through which tests hand a program their dialog
// answers: one answer per line, an empty line for a cancelled dialog. Read
// at the first dialog; when it is set, no dialog is ever shown.
inline constexpr const char* kScriptedDialogAnswersVariable = "VELKORA_FILE_DIALOG_ANSWERS";

// Called with each request a scripted dialog gets, on the dialog's thread,
// while the dialog counts as shown.
using ScriptedDialogWatcher = std::function<void(const FileDialogRequest&)>;

// Tests only: from now on every dialog takes the next answer of the queue
// (nullopt: cancelled) instead of showing anything; an empty queue cancels.
// The requests are kept for ScriptedFileDialogRequests.
void UseScriptedFileDialogs(std::vector<std::optional<std::string>> answers = {},
                            ScriptedDialogWatcher watcher = {});
// Tests only: show real dialogs again.
void UseSystemFileDialogs();
// What the scripted dialogs were asked since UseScriptedFileDialogs, in order.
std::vector<FileDialogRequest> ScriptedFileDialogRequests();

}  // namespace platform
