#include "platform/system/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// Five steps of niceness: about a third of the share of a thread at the
// usual priority when they contend, and none lost when they do not.
constexpr int kBackgroundNiceness = 5;

}  // namespace

bool LowerThisThreadsPriority() {
    // On Linux a thread's niceness is its own, set through its thread id.
    const id_t thread = id_t(::syscall(SYS_gettid));
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (current >= kBackgroundNiceness) return true;
    return ::setpriority(PRIO_PROCESS, thread, kBackgroundNiceness) == 0;
}

}  // namespace platform
