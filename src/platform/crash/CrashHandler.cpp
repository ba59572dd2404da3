#include "platform/crash/CrashHandler.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <exception>
#include <typeinfo>

#include "foundation/logging/LogRegistry.h"
#include "foundation/paths/NativePath.h"
#include "foundation/threads/ThreadStart.h"
#include "platform/crash/BoundedText.h"
#include "platform/crash/CrashDumpText.h"
#include "platform/system/ExecutableFolder.h"

namespace platform {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGABRT};
// "." + "YYYYMMDD HHMMSS" + ".dmp"
constexpr std::size_t kStampedEnding = 1 + 15 + 4;
// Room for the handler itself, the unwinder and a sanitizer's own frames.
constexpr std::size_t kAlternateStackSize = 256 * 1024;

std::atomic<CrashHandler*> installed{nullptr};
// The dump lock: the id of the thread writing a dump, 0 when none is.
std::atomic<pid_t> dumpWriter{0};

void TakeDumpLock() {
    const pid_t self = gettid();
    for (pid_t expected = 0; !dumpWriter.compare_exchange_weak(expected, self); expected = 0) {
        // A crash inside the dump: what has been written stays.
        if (expected == self) _exit(0);
        // Another thread is writing its dump and will end the process.
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

const void* InstructionOf(const void* context) {
    if (!context) return nullptr;
    const auto* machine = &static_cast<const ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(machine->gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(machine->pc);
#else
    (void)machine;
    return nullptr;
#endif
}

void OnCrashSignal(int signal, siginfo_t* info, void* context) {
    CrashInfo crash;
    crash.signal = signal;
    crash.code = info ? info->si_code : 0;
    crash.address = info ? info->si_addr : nullptr;
    crash.instruction = InstructionOf(context);
    installed.load(std::memory_order_acquire)->WriteDump(crash);
}

[[noreturn]] void OnTerminate() {
    CrashInfo crash;
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type) crash.exceptionType = type->name();
    // Held until the process ends, so that what() stays valid.
    const std::exception_ptr current = std::current_exception();
    if (current) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& exception) {
            crash.exceptionText = exception.what();
        } catch (...) {
        }
    }
    installed.load(std::memory_order_acquire)->WriteDump(crash);
}

std::size_t AlternateStackSize() {
    return kAlternateStackSize + std::size_t(std::max(0L, sysconf(_SC_SIGSTKSZ)));
}

// A mapped alternate signal stack. Mapped rather than allocated: only the
// kernel refers to it while it is in use, which a leak checker that scans
// the heap for references cannot see.
void* MapAlternateStack(std::size_t size) {
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

// The installing thread's stack lives for the rest of the run, as the
// handler does.
void GiveThreadAnAlternateStack() {
    stack_t stack{};
    stack.ss_size = AlternateStackSize();
    stack.ss_sp = MapAlternateStack(stack.ss_size);
    if (stack.ss_sp) sigaltstack(&stack, nullptr);
}

// The alternate stack of a thread the program started, for the thread's
// lifetime: at its end the stack it had before (a sanitizer runtime's, which
// that runtime unmaps itself) is put back and ours unmapped, so that threads
// started again and again leave nothing behind.
class ThreadAlternateStack {
public:
    ThreadAlternateStack() {
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
            current.ss_size >= AlternateStackSize())
            return;  // already large enough
        stack_t stack{};
        stack.ss_size = AlternateStackSize();
        stack.ss_sp = MapAlternateStack(stack.ss_size);
        if (!stack.ss_sp) return;
        if (sigaltstack(&stack, &previous_) != 0) {
            munmap(stack.ss_sp, stack.ss_size);
            return;
        }
        own_ = stack;
    }
    ~ThreadAlternateStack() {
        if (!own_.ss_sp) return;
        if (previous_.ss_flags & SS_DISABLE) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        } else {
            previous_.ss_flags = 0;
            sigaltstack(&previous_, nullptr);
        }
        munmap(own_.ss_sp, own_.ss_size);
    }
    ThreadAlternateStack(const ThreadAlternateStack&) = delete;
    ThreadAlternateStack& operator=(const ThreadAlternateStack&) = delete;

private:
    stack_t own_{};
    stack_t previous_{};
};

// The start hook of every thread the program starts.
void GiveStartedThreadAnAlternateStack() {
    thread_local ThreadAlternateStack stack;
    static_cast<void>(stack);
}

// The folder's native path into `folder` with a separator at its end; empty
// when it does not fit.
void StoreFolder(const std::string& native, char (&folder)[CrashHandler::kPathCapacity]) {
    BoundedText text(folder, sizeof folder);
    text.Append(native.c_str(), native.size());
    if (native.empty() || native.back() != '/') text.Append("/");
    if (text.WasCut()) folder[0] = '\0';
}

}  // namespace

CrashHandler::CrashHandler() : CrashHandler(ExecutableFolder()) {}

CrashHandler::CrashHandler(const std::string& executableFolder) {
    const String base = executableFolder.empty() ? String() : String(executableFolder + "/");
    const std::string logs = ToNativePath(base + "Viewer\\Logs\\");
    StoreFolder(logs, logsFolder_);
    // The logs folder's parent, spelled as the logs folder found it.
    const std::string viewer = logs.substr(0, logs.find_last_of('/', logs.size() - 2) + 1);
    StoreFolder(viewer, viewerFolder_);
    localTime_.Prepare(std::time(nullptr));
}

void CrashHandler::Install(CrashHandler* handler) {
    // Whatever the handler touches first at a crash is made ready now: the
    // log table (created on first use) and the unwinder (loaded on first use).
    GlobalLogRegistry();
    void* frame = nullptr;
    backtrace(&frame, 1);
    installed.store(handler, std::memory_order_release);

    GiveThreadAnAlternateStack();
    SetThreadStartHook(GiveStartedThreadAnAlternateStack);
    struct sigaction action {};
    action.sa_sigaction = OnCrashSignal;
    // SA_NODEFER: a fault inside the dump comes back to the handler, which
    // then ends the process, rather than to the default action.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals) sigaction(signal, &action, nullptr);
    std::set_terminate(OnTerminate);
}

void CrashHandler::MakeDumpPath() {
    BoundedText path(dumpPath_, sizeof dumpPath_);
    const std::size_t folderLength = TextLength(logsFolder_);
    if (folderLength == 0 || folderLength + kStampedEnding >= sizeof dumpPath_) {
        dumpPath_[0] = '\0';
        return;
    }
    path.Append(logsFolder_, folderLength);

    const LoggerFile* log = GlobalLogRegistry().FindWithoutLock(std::uint32_t(gettid()));
    const char* logPath = log ? log->path.c_str() : "";
    const char* name = logPath;
    for (const char* c = logPath; *c; ++c)
        if (*c == '\\') name = c + 1;
    const std::size_t nameRoom = std::min(path.Room() - kStampedEnding, kNameCapacity - kStampedEnding);
    path.Append(name, std::min(TextLength(name), nameRoom));

    const std::time_t now = std::time(nullptr);
    FormatFileTimeStamp(now, localTime_.OffsetAt(now), stamp_);
    path.Append(".").Append(stamp_).Append(".dmp");
    logPath_ = logPath;
}

void CrashHandler::WriteDump(const CrashInfo& crash) {
    TakeDumpLock();
    crash_ = crash;
    MakeDumpPath();
    if (dumpPath_[0] == '\0') _exit(0);
    // A process that crashes before its first log line has no logs folder yet.
    mkdir(viewerFolder_, 0777);
    mkdir(logsFolder_, 0777);
    const int file = open(dumpPath_, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) _exit(0);
    WriteCrashDumpText(file, crash_, stamp_, logPath_);
    close(file);
    _exit(0);
}

}  // namespace platform
