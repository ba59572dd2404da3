#pragma once
// The process's last act when it crashes: a text dump beside the logs, then
// the end of the process with exit code 0, without a word to the user.
//
// Start-up creates one handler and installs it right after the main
// thread's log is open, unless a debugger is attached (which then sees the
// crash as usual). From then on a fault (SIGSEGV, SIGBUS, SIGILL), an abort
// (SIGABRT) or an exception that escapes every handler (std::terminate) on
// any thread writes
//
//   <executable folder>/Viewer/Logs/<log file name>.<YYYYMMDD HHMMSS>.dmp
//
// named after the log that receives the crashing thread's lines (its own,
// else the fallback log; "" without any log) and the local time, so that a
// dump sorts beside its log. The dump holds the crash (signal, address,
// instruction, exception), the thread, the stack's return addresses and the
// process's memory map, which together let the addresses be resolved
// offline (addr2line). SIGFPE stays with whatever start-up sets for it.
//
// The dump is written in signal context: nothing in it allocates or waits
// for a lock another thread may hold (the log lock included), so a crash
// while another thread logs still dumps and ends. Whatever it needs is
// prepared in advance: the folder, the zone's time offsets, the unwinder.
// Threads that crash together write one dump after the other (the dump
// lock); the first to finish ends the process.
#include <cstddef>
#include <string>

#include "platform/crash/LocalTimeOffsets.h"

namespace platform {

struct CrashInfo {
    // The signal, or 0 for an exception that reached std::terminate.
    int signal = 0;
    int code = 0;
    const void* address = nullptr;
    const void* instruction = nullptr;
    // The escaping exception's (mangled) type name and what(); null when
    // unknown.
    const char* exceptionType = nullptr;
    const char* exceptionText = nullptr;
};

class CrashHandler {
public:
    // This system's longest path (PATH_MAX), terminator included.
    static constexpr std::size_t kPathCapacity = 4096;
    // The longest file name a folder takes (NAME_MAX).
    static constexpr std::size_t kNameCapacity = 255;

    // Dumps go below the executable's folder.
    CrashHandler();
    // Dumps go below `executableFolder` (a native path; empty for the
    // working directory).
    explicit CrashHandler(const std::string& executableFolder);
    CrashHandler(const CrashHandler&) = delete;
    CrashHandler& operator=(const CrashHandler&) = delete;

    // Makes `handler` the process's crash handler for the rest of the run
    // (it is never deleted) and gives the calling thread, and every thread
    // started after through StartThread (foundation/threads/ThreadStart.h),
    // an alternate signal stack, so that a stack overflow there is dumped
    // too.
    static void Install(CrashHandler* handler);

    // Fills the dump path for the calling thread and the current time. A log
    // file name too long for the folder or for a file name is cut at its
    // end (the stamp and ".dmp" stay); a folder too long for any name leaves
    // the path empty. Signal-safe.
    void MakeDumpPath();
    const char* DumpPath() const { return dumpPath_; }

    // Writes the dump of `crash` (no dump when its file cannot be created)
    // and ends the process with exit code 0. Signal-safe.
    [[noreturn]] void WriteDump(const CrashInfo& crash);

private:
    CrashInfo crash_;
    // Native, each ending with a separator; empty when too long.
    char viewerFolder_[kPathCapacity] = {};
    char logsFolder_[kPathCapacity] = {};
    char dumpPath_[kPathCapacity] = {};
    // Of the last MakeDumpPath: the local time stamp and the log's path.
    char stamp_[16] = {};
    const char* logPath_ = "";
    LocalTimeOffsets localTime_;
};

}  // namespace platform
