#include "platform/system/OpenWithShell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "foundation/threads/ThreadStart.h"

extern char** environ;

namespace platform {
namespace {

// The child starts with the signal dispositions a program expects: the
// viewer ignores SIGPIPE for its sockets and may block signals on the
// calling thread, and both would be inherited across the exec.
bool PrepareAttributes(posix_spawnattr_t& attributes) {
    if (posix_spawnattr_init(&attributes) != 0) return false;
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    return true;
}

// xdg-open may hand the path to a program that runs as long as the user
// keeps it open: its exit is collected on a thread of its own, not awaited.
void ReapWhenItEnds(pid_t child) {
    StartThread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

void OpenWithShell(String path) {
    posix_spawnattr_t attributes;
    if (!PrepareAttributes(attributes)) return;
    char program[] = "xdg-open";
    char* const arguments[] = {program, path.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawnp(&child, program, nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed == 0) ReapWhenItEnds(child);
}

}  // namespace platform
