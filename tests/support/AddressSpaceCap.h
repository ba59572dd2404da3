#pragma once
// Caps the address space of a child process a little above what it uses, so
// that an allocation of more than the headroom fails with std::bad_alloc
// there instead of succeeding on a large machine. Sanitizers reserve
// address space of their own: under them no cap is set.
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

#include "support/SanitizerBuild.h"

namespace testsupport {

constexpr bool CanCapAddressSpace = !SanitizerBuild;

// Only for a child process (testsupport::InChildProcess). False when no cap was set.
inline bool CapAddressSpace(std::size_t headroom) {
    if (!CanCapAddressSpace) return false;
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    if (pages == 0) return false;
    const rlim_t used = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
    const rlimit limit{used + headroom, used + headroom};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace testsupport
