/*
 * Finds a tracer through the kernel's status file of this process and writes debug text to
 * standard error.
 */
#include "platform/system/Debugger.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {

bool IsDebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The label is 10 characters long and strtol skips the blanks after it; a tracer id of 0
        // means that nobody traces the process.
        if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    }
    return false;
}

void WriteDebuggerOutput(const char* text, std::size_t size) {
    std::fwrite(text, 1, size, stderr);
    std::fflush(stderr);
}

}  // namespace platform
