/*
 * Keeps one log file per registered thread and appends formatted lines to it. Write holds the lock
 * while it finds the file, adjusts the indentation and has WriteLine build, append and echo the
 * line. The same entries also form a chain from newest to oldest, which FindWithoutLock follows
 * without taking the lock.
 */
#include "foundation/logging/LogRegistry.h"

#include <cstdio>

#include "foundation/paths/NativePath.h"
#include "foundation/process/ThreadId.h"
#include "foundation/time/TimeStamp.h"

namespace {

void AppendLine(const std::string& nativePath, const std::string& line) {
    // Opened and closed per line: durability goes before speed, and no file
    // stays open for other programs (or a crash) to find half-written.
    std::FILE* file = std::fopen(nativePath.c_str(), "ab");
    // The line is dropped when the file cannot be opened; an echo still follows.
    if (!file) return;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

void Echo(const std::string& message) {
    std::fwrite(message.data(), 1, message.size(), stdout);
    // A message ending in a carriage return gets no line feed, so on a terminal the next one
    // overwrites it.
    if (message.empty() || message.back() != '\r') std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

LoggerFile::LoggerFile(std::uint32_t threadId_, String path_)
    : threadId(threadId_), path(std::move(path_)), nativePath(ToNativePath(path)) {}

LoggerFile* LoggerFile::FindForCurrentThread() {
    return GlobalLogRegistry().Find(CurrentThreadId());
}

void LoggerFile::WriteLine(const String& category, const String& message, bool echo) {
    String text(message);
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    std::string line = LogLineTimeStamp();
    line += ' ';
    line += category;
    // Indent 0 gives one blank, indent 2 gives five.
    line.append(2 * static_cast<std::size_t>(indent > 0 ? indent : 0) + 1, ' ');
    line += text;
    // The files are read on Windows too: the line end is written as CRLF on
    // every platform.
    line += "\r\n";
    AppendLine(nativePath, line);
    if (echo) Echo(text);
}

void LogRegistry::Open(std::uint32_t threadId, const String& path) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // A thread new to the map gets an empty slot here; a filled one means it already has a log,
    // which stays.
    auto& entry = files_[static_cast<std::int32_t>(threadId)];
    if (entry) return;
    entry = std::make_unique<LoggerFile>(threadId, path);
    // The link is set before the entry is published, so a reader that acquires newest_ finds a
    // complete entry. Relaxed is enough here because registrations hold the lock.
    entry->previouslyRegistered = newest_.load(std::memory_order_relaxed);
    newest_.store(entry.get(), std::memory_order_release);
}

LoggerFile* LogRegistry::Find(std::uint32_t threadId) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (files_.empty()) return nullptr;
    auto own = files_.find(static_cast<std::int32_t>(threadId));
    return own != files_.end() ? own->second.get() : files_.begin()->second.get();
}

const LoggerFile* LogRegistry::FindWithoutLock(std::uint32_t threadId) const {
    const LoggerFile* lowest = nullptr;
    for (const LoggerFile* file = newest_.load(std::memory_order_acquire); file;
         file = file->previouslyRegistered) {
        if (file->threadId == threadId) return file;
        // Compared as signed like the map's keys, so both searches fall back to the same file: id
        // 0xFFFFFFFF counts as -1 and comes before 1.
        if (!lowest || static_cast<std::int32_t>(file->threadId) <
                           static_cast<std::int32_t>(lowest->threadId))
            lowest = file;
    }
    return lowest;
}

void LogRegistry::Write(std::uint32_t threadId, const String& category, const String& message,
                        bool echo, int indentChange) {
    // Find locks again on the same thread, which is why the mutex must be recursive.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    LoggerFile* file = Find(threadId);
    if (!file) return;
    // Taken back before the line and added after it, so a scope's begin and end lines align: from
    // indent 0 both have one blank, the lines between them three. Threads sharing a file share its
    // indentation.
    if (indentChange < 0 && file->indent > 0) --file->indent;
    file->WriteLine(category, message, echo);
    if (indentChange > 0) ++file->indent;
}

String LogRegistry::CurrentPath(std::uint32_t threadId) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    LoggerFile* file = Find(threadId);
    return file ? file->path : String();
}

LogRegistry& GlobalLogRegistry() {
    // Never destroyed: threads still running at exit may log after static
    // destructors have run.
    static LogRegistry* registry = new LogRegistry();
    return *registry;
}

String LogLineTimeStamp() { return TimeStamp::Now().Format("%Y-%m-%d %H:%M:%S"); }
