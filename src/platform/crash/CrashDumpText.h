#pragma once
// The text of a crash dump (see CrashHandler.h), written in signal context.
#include "platform/crash/CrashHandler.h"

namespace platform {

// Writes to the open file `fd`: the crash, the thread, `stamp`, `logPath`
// (the log the thread writes to), the return addresses of the calling
// thread's stack and the process's memory map. Signal-safe.
void WriteCrashDumpText(int fd, const CrashInfo& crash, const char* stamp, const char* logPath);

// "SIGSEGV", "SIGBUS", "SIGILL", "SIGABRT", "std::terminate" for signal 0,
// else "signal".
const char* CrashName(int signal);

}  // namespace platform
