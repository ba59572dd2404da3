#include "platform/system/ProcessAlive.h"

#include <signal.h>
#include <sys/types.h>

#include <cerrno>

namespace platform {

bool ProcessIsRunning(long processId) {
    // 0 and negative ids name process groups, not a process.
    if (processId <= 0 || processId != long(pid_t(processId))) return false;
    // Signal 0 only asks whether the process could be signalled.
    return ::kill(pid_t(processId), 0) == 0 || errno == EPERM;
}

}  // namespace platform
