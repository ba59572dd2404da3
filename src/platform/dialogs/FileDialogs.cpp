/*
 * Answers a file dialog request either from a list of scripted answers or by running zenity or
 * kdialog. ShowFileDialog asks TakeScriptedAnswer first, which settles the source on first use;
 * without a script it builds the start path and the arguments, runs the program and returns the
 * path chosen. The source is one object shared by the whole process and guarded by its mutex,
 * which is released before a watcher or a real dialog runs.
 */
#include "platform/dialogs/FileDialogs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <mutex>

#include "foundation/logging/Log.h"
#include "platform/dialogs/DialogArguments.h"
#include "platform/dialogs/DialogProgram.h"

namespace platform {
namespace {

// Where dialogs come from. Decided at the first dialog (from the environment)
// unless a test decided before.
struct DialogSource {
    // Held for each access to the fields below.
    std::mutex lock;
    bool decided = false;
    bool scripted = false;
    // Used up from the front; nullopt stands for a cancelled dialog.
    std::deque<std::optional<std::string>> answers;
    // Requests in the order they were made, recorded only while scripted.
    std::vector<FileDialogRequest> asked;
    ScriptedDialogWatcher watcher;
};

DialogSource& Source() {
    // Built on first use, which the language makes safe when several threads arrive together.
    static DialogSource source;
    return source;
}

std::deque<std::optional<std::string>> AnswersFromEnvironment(const char* text) {
    std::deque<std::optional<std::string>> answers;
    const std::string lines = text;
    std::size_t start = 0;
    // One answer a line, an empty line meaning cancelled: "/a\n\n/b" gives "/a", cancelled, "/b".
    // A line end after the last answer adds nothing.
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        std::string line = lines.substr(start, end - start);
        if (line.empty())
            answers.emplace_back(std::nullopt);
        else
            answers.emplace_back(std::move(line));
        start = end + 1;
    }
    return answers;
}

struct ScriptedAnswer {
    bool scripted = false;  // false: a real dialog is to be shown
    std::optional<std::string> path;
    ScriptedDialogWatcher watcher;
};

ScriptedAnswer TakeScriptedAnswer(const FileDialogRequest& request) {
    DialogSource& source = Source();
    std::lock_guard<std::mutex> hold(source.lock);
    // The environment is read once at most; UseScriptedFileDialogs and UseSystemFileDialogs set
    // `decided` too, so a call made earlier overrules the variable.
    if (!source.decided) {
        source.decided = true;
        if (const char* answers = std::getenv(kScriptedDialogAnswersVariable)) {
            source.scripted = true;
            source.answers = AnswersFromEnvironment(answers);
        }
    }
    if (!source.scripted) return {};
    source.asked.push_back(request);
    // The watcher is copied, so it can run after the lock is released even if another thread
    // replaces the source's own.
    ScriptedAnswer answer{true, std::nullopt, source.watcher};
    // When the answers run out, the path stays nullopt: the dialog counts as cancelled, and no
    // real one is shown.
    if (!source.answers.empty()) {
        answer.path = std::move(source.answers.front());
        source.answers.pop_front();
    }
    return answer;
}

std::string HomeFolder() {
    // A HOME that is set but empty counts as unset; the user database comes next, then the root.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
    return "/";
}

enum class DialogProgramKind { None, Zenity, Kdialog };

struct InstalledDialogProgram {
    DialogProgramKind kind = DialogProgramKind::None;
    std::string path;
};

// Looked up once per process: the programs do not come and go while it runs.
const InstalledDialogProgram& DialogProgramOnPath() {
    // The initializer runs once even with several threads, so the log line below appears at most
    // once. zenity is preferred when both are installed.
    static const InstalledDialogProgram program = [] {
        if (std::string path = FindProgramOnPath("zenity"); !path.empty())
            return InstalledDialogProgram{DialogProgramKind::Zenity, path};
        if (std::string path = FindProgramOnPath("kdialog"); !path.empty())
            return InstalledDialogProgram{DialogProgramKind::Kdialog, path};
        Log("No file dialog program (zenity or kdialog) is installed: file dialogs count as cancelled");
        return InstalledDialogProgram{};
    }();
    return program;
}

}  // namespace

std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) {
    if (ScriptedAnswer answer = TakeScriptedAnswer(request); answer.scripted) {
        // Outside the source's lock: a watcher may take its time.
        if (answer.watcher) answer.watcher(request);
        return answer.path;
    }

    const InstalledDialogProgram& program = DialogProgramOnPath();
    if (program.kind == DialogProgramKind::None) return std::nullopt;
    const std::string start = DialogStartPath(request, HomeFolder());
    std::vector<std::string> arguments = program.kind == DialogProgramKind::Zenity
                                             ? ZenityArguments(request, start)
                                             : KdialogArguments(request, start);
    // posix_spawn does not search PATH, so the bare name gives way to the full path found.
    arguments[0] = program.path;
    const std::optional<DialogProgramResult> result = RunDialogProgram(arguments);
    // A program that could not be started looks the same to the caller as a cancelled dialog.
    return result ? ChosenPath(*result) : std::nullopt;
}

void UseScriptedFileDialogs(std::vector<std::optional<std::string>> answers,
                            ScriptedDialogWatcher watcher) {
    DialogSource& source = Source();
    std::lock_guard<std::mutex> hold(source.lock);
    source.decided = true;
    source.scripted = true;
    // Replaces answers left over from an earlier script, and the recorded requests start afresh as
    // well.
    source.answers.assign(answers.begin(), answers.end());
    source.asked.clear();
    source.watcher = std::move(watcher);
}

void UseSystemFileDialogs() {
    DialogSource& source = Source();
    std::lock_guard<std::mutex> hold(source.lock);
    // With `decided` set and this false, later dialogs are real ones even if the environment
    // variable holds answers.
    source.decided = true;
    source.scripted = false;
    source.answers.clear();
    source.asked.clear();
    source.watcher = nullptr;
}

std::vector<FileDialogRequest> ScriptedFileDialogRequests() {
    DialogSource& source = Source();
    std::lock_guard<std::mutex> hold(source.lock);
    // The copy is made before the lock is released, so the caller's list stays unaffected by later
    // dialogs.
    return source.asked;
}

}  // namespace platform
