/*
 * Finds a dialog program on PATH, runs it as a child with its standard output on a pipe, and turns
 * the outcome into a path. RunDialogProgram drains the pipe first and collects the exit status
 * afterwards, so it blocks the calling thread until the dialog is closed. ChosenPath then judges
 * the finished result.
 */
#include "platform/dialogs/DialogProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/files/Descriptor.h"

extern char** environ;

namespace platform {
namespace {

// Reads the pipe to its end, keeping at most kLongestDialogAnswer bytes:
// the program must never block on a full pipe while we wait for it.
void ReadAll(int fd, DialogProgramResult& result) {
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        // Once the limit is reached, room is 0 and further bytes are read but dropped. With 131000
        // bytes held and 100 read, 72 are kept and the cut is noted.
        const std::size_t room = kLongestDialogAnswer - result.output.size();
        if (std::size_t(got) > room) result.outputCut = true;
        result.output.append(chunk, std::min(std::size_t(got), room));
    }
}

// Waits again when a signal interrupts it; a child ended by a signal gives -1, as a failed wait
// does.
int WaitForExit(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string FindProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path || name.empty()) return {};
    const std::string folders = path;
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        // Empty entries are skipped, so "/usr/bin::/bin" tries two folders; the first executable
        // match wins.
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::optional<DialogProgramResult> RunDialogProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::nullopt;
    int ends[2];
    // Close-on-exec, so that programs other threads start meanwhile do not
    // keep the pipe open and the read below sees its end.
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    Descriptor readEnd(ends[0]), writeEnd(ends[1]);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copy that dup2 makes lacks close-on-exec, so the child keeps its standard output while
    // both original ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    // The pointers borrow the caller's strings, which outlive the spawn call.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    const int failed =
        posix_spawn(&child, arguments[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return std::nullopt;

    // Our own write end has to go before reading, or the pipe would never reach its end and
    // ReadAll would wait forever.
    writeEnd.Close();
    DialogProgramResult result;
    ReadAll(readEnd.Get(), result);
    result.exitStatus = WaitForExit(child);
    return result;
}

std::optional<std::string> ChosenPath(const DialogProgramResult& result) {
    if (result.exitStatus != 0 || result.outputCut) return std::nullopt;
    std::string path = result.output;
    // Just one line end is removed; status 0 without output gives an empty path, not nullopt.
    if (!path.empty() && path.back() == '\n') path.pop_back();
    return path;
}

}  // namespace platform
