#include "foundation/process/ThreadId.h"

#include <unistd.h>

std::uint32_t CurrentThreadId() {
    // The kernel's thread id is cached: it is asked for on every log line.
    thread_local const std::uint32_t id = static_cast<std::uint32_t>(gettid());
    return id;
}
