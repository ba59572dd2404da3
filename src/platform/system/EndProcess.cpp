/*
 * Flushes all open output streams first, because _exit drops whatever stdio still buffers.
 */
#include "platform/system/EndProcess.h"

#include <unistd.h>

#include <cstdio>

namespace platform {

void EndProcess(int code) {
    std::fflush(nullptr);
    _exit(code);
}

}  // namespace platform
