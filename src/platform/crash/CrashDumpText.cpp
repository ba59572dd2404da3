/*
 * Writes a crash report line by line straight to a file descriptor. Each line is composed in a
 * stack buffer through BoundedText and written at once, without stdio, so whatever was written
 * before a second fault is already in the file. The short facts come first and the memory map,
 * usually the longest part, comes last.
 */
#include "platform/crash/CrashDumpText.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/crash/BoundedText.h"

namespace platform {

namespace {

constexpr int kMostFrames = 64;

// write may take fewer bytes than asked, so the loop goes on from where it stopped. An interrupted
// call is repeated; any other error, or zero bytes written, drops the rest, as there is nobody to
// report it to.
void WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        size -= std::size_t(written);
    }
}

void WriteLine(int fd, const BoundedText& line) {
    WriteAll(fd, line.Text(), line.Size());
    WriteAll(fd, "\n", 1);
}

// A line of label and text; null text counts as empty.
void WriteLine(int fd, const char* label, const char* text) {
    // Label and text together are cut at 1023 characters, which bounds the stack used however long
    // an exception's text is.
    char buffer[1024];
    BoundedText line(buffer, sizeof buffer);
    WriteLine(fd, line.Append(label).Append(text ? text : ""));
}

// 64 bytes hold the label and the longest value, 20 characters with its sign.
void WriteNumberLine(int fd, const char* label, long long value) {
    char buffer[64];
    BoundedText line(buffer, sizeof buffer);
    WriteLine(fd, line.Append(label).AppendDecimal(value));
}

void WriteAddressLine(int fd, const char* label, const void* address) {
    char buffer[64];
    BoundedText line(buffer, sizeof buffer);
    WriteLine(fd, line.Append(label).AppendHex(reinterpret_cast<std::uintptr_t>(address)));
}

void WriteThread(int fd) {
    // The kernel keeps a thread's name in 16 bytes, terminator included.
    char name[17] = {};
    prctl(PR_GET_NAME, name, 0, 0, 0);
    char buffer[64];
    BoundedText line(buffer, sizeof buffer);
    WriteLine(fd, line.Append("Thread: ").AppendDecimal(gettid()).Append(" ").Append(name));
}

// Return addresses only: naming them would take the loader's lock.
// backtrace was called once at installation, so that its unwinder is loaded
// by now and nothing here allocates.
void WriteBacktrace(int fd) {
    void* frames[kMostFrames];
    // Takes at most the 64 innermost frames, counting the dump's own functions; a deeper stack
    // loses its outermost callers.
    const int count = backtrace(frames, kMostFrames);
    WriteLine(fd, "Backtrace:", nullptr);
    for (int i = 0; i < count; ++i) {
        char buffer[64];
        BoundedText line(buffer, sizeof buffer);
        WriteLine(fd, line.Append("#").AppendDecimal(i).Append(" ").AppendHex(reinterpret_cast<std::uintptr_t>(frames[i])));
    }
}

// Lets the raw addresses above be matched to a module: an address belongs to the mapping whose
// range contains it. The map is copied in chunks through the stack, so its length does not matter.
// If it cannot be opened, the heading stands alone.
void WriteMemoryMap(int fd) {
    WriteLine(fd, "Memory map:", nullptr);
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(maps, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        WriteAll(fd, chunk, std::size_t(got));
    }
    close(maps);
}

}  // namespace

const char* CrashName(int signal) {
    switch (signal) {
        // Signal numbers start at 1, so 0 is free to mark a crash that came through
        // std::terminate.
        case 0: return "std::terminate";
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}

void WriteCrashDumpText(int fd, const CrashInfo& crash, const char* stamp, const char* logPath) {
    WriteLine(fd, "Velkora Viewer crash dump", nullptr);
    WriteLine(fd, "Crash: ", CrashName(crash.signal));
    // The signal fields mean nothing for std::terminate, and the exception fields nothing for a
    // signal, so just one set is written. A null exception type or text leaves its label with
    // nothing after it.
    if (crash.signal != 0) {
        WriteNumberLine(fd, "Signal: ", crash.signal);
        WriteNumberLine(fd, "Code: ", crash.code);
        WriteAddressLine(fd, "Address: ", crash.address);
        WriteAddressLine(fd, "Instruction: ", crash.instruction);
    } else {
        WriteLine(fd, "Exception: ", crash.exceptionType);
        WriteLine(fd, "What: ", crash.exceptionText);
    }
    WriteThread(fd);
    WriteLine(fd, "Time: ", stamp);
    WriteLine(fd, "Log: ", logPath);
    WriteBacktrace(fd);
    WriteMemoryMap(fd);
}

}  // namespace platform
