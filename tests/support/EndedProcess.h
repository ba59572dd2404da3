#pragma once
// A process id that no process has any more, for files named after the
// process that wrote them: a child that has ended and been reaped.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace testsupport {

inline long EndedProcessId() {
    const pid_t child = fork();
    if (child == 0) std::_Exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return long(child);
}

}  // namespace testsupport
