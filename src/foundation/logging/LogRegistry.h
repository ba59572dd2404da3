#pragma once
// The table of log files behind the free functions of Log.h. The program has
// one (GlobalLogRegistry), created on first use and never destroyed: worker
// threads are not stopped at exit and may still log while static objects are
// being torn down. Tests make registries of their own.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/text/String.h"

// One registered thread's log. Entries are never removed or deleted, so a
// pointer to one stays valid for the whole run.
class LoggerFile {
public:
    LoggerFile(std::uint32_t threadId, String path);
    virtual ~LoggerFile() = default;

    // The log that receives the calling thread's lines in the program's
    // registry: its own, else the one with the lowest thread id.
    static LoggerFile* FindForCurrentThread();

    // Composes one line and appends it to the file; with `echo` the message
    // alone also goes to standard output. Called with the registry's lock held.
    void WriteLine(const String& category, const String& message, bool echo);

    std::uint32_t threadId;
    std::int32_t indent = 0;
    String path;
    // Computed once at registration so that writing a line (from a crash
    // path too) needs no file-system lookups.
    std::string nativePath;
    // The entry registered before this one; set before the entry is
    // published and never changed, so a lock-free reader may follow it.
    const LoggerFile* previouslyRegistered = nullptr;
};

class LogRegistry {
public:
    LogRegistry() = default;
    LogRegistry(const LogRegistry&) = delete;
    LogRegistry& operator=(const LogRegistry&) = delete;

    // Registers `path` for `threadId` unless that thread has an entry already
    // (it then keeps its first file). Does not create folders.
    void Open(std::uint32_t threadId, const String& path);
    // The thread's own entry, else the one with the lowest id read as a signed
    // 32-bit number, else null.
    LoggerFile* Find(std::uint32_t threadId);
    // The same entry as Find, without the lock and without allocating: for a
    // crash handler, which may run while any thread (the interrupted one
    // too) holds the lock.
    const LoggerFile* FindWithoutLock(std::uint32_t threadId) const;

    // Writes one line into the entry that receives `threadId`'s lines; dropped
    // when there is none. `indentChange` (+1 or -1) is applied before (-1) or
    // after (+1) the line, so that a scope's closing line aligns with its
    // opening one.
    void Write(std::uint32_t threadId, const String& category, const String& message, bool echo,
               int indentChange = 0);
    String CurrentPath(std::uint32_t threadId);

    // Recursive: a crash or signal path may log while the interrupted code of
    // the same thread holds it.
    std::recursive_mutex& Lock() { return lock_; }

private:
    std::recursive_mutex lock_;
    std::map<std::int32_t, std::unique_ptr<LoggerFile>> files_;
    // The entries again, newest first, linked through previouslyRegistered.
    std::atomic<const LoggerFile*> newest_{nullptr};
};

LogRegistry& GlobalLogRegistry();

// The UTC time stamp at the start of every line, "%Y-%m-%d %H:%M:%S"; empty
// when the time cannot be converted.
String LogLineTimeStamp();
