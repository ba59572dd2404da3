/*
 * Passes messages from the calling thread to its debugger writer and then to the process-wide
 * registry, which chooses the file. The message functions all end in Write and differ only in
 * category, echo and indentation change. A scope's begin and end must come in pairs, because the
 * indentation stays with the log file between calls.
 */
#include "foundation/logging/Log.h"

#include <atomic>
#include <ctime>

#include "foundation/logging/LogRegistry.h"
#include "foundation/paths/Paths.h"
#include "foundation/process/ThreadId.h"

namespace {

std::atomic<LogDebuggerOutput> debuggerOutput{nullptr};

void ToDebugger(const String& message) {
    // Loaded once, so that a writer taken away by another thread after the test cannot turn the
    // call into one through null.
    LogDebuggerOutput output = debuggerOutput.load(std::memory_order_acquire);
    if (!output) return;
    std::string text = message;
    text += '\n';
    output(text.data(), text.size());
}

void Write(const String& category, const String& message, bool echo, int indentChange) {
    ToDebugger(message);
    GlobalLogRegistry().Write(CurrentThreadId(), category, message, echo, indentChange);
}

}  // namespace

void LogOpenForThread(String name) {
    const String path = "Viewer\\Logs\\" + name + " " + LogFileTimeStamp() + ".log";
    // Registering creates no file; the first line written does, and for that the folder must
    // exist.
    GlobalLogRegistry().Open(CurrentThreadId(), path);
    MakeDirectoryPath(path);
}

void Log(String message, bool echo) { Write(String(), message, echo, 0); }

void LogCategory(String category, String message) { Write(category, message, true, 0); }

void LogCategoryText(String category, const char* text) {
    Write(category, String(text), true, 0);
}

void LogBegin(String message) { Write(String(), message, true, +1); }

void LogEnd(String message) { Write(String(), message, true, -1); }

void LogMessage(String category, String message, bool echo) { Write(category, message, echo, 0); }

String LogGetCurrentPath() { return GlobalLogRegistry().CurrentPath(CurrentThreadId()); }

bool LogIsCurrentFile(String path) {
    const String current = LogGetCurrentPath();
    return !current.empty() && current == path;
}

String LogFileTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return String();
    char text[32];
    // strftime returns the length without the terminator, 15 for "20250102 030405".
    return String(std::strftime(text, sizeof text, "%Y%m%d %H%M%S", &local), text);
}

String LogErrorLine(int line, const String& function, const String& message) {
    return "* " + String(line) + "|" + function + " " + message;
}

void LogSetDebuggerOutput(LogDebuggerOutput output) {
    // Pairs with the acquire load in ToDebugger: what the installing thread prepared beforehand is
    // visible to the writer.
    debuggerOutput.store(output, std::memory_order_release);
}
