#pragma once
// Collects the messages handed to the log while a test runs, exactly as
// given, through the log's debugger-output hook. The log file turns line
// feeds into blanks; messages whose exact text ends in a line feed (the
// compression errors) are checked here instead.
#include <cstddef>
#include <string>
#include <vector>

#include "foundation/logging/Log.h"

class RawLogCapture {
public:
    RawLogCapture() {
        Captured().clear();
        LogSetDebuggerOutput(Record);
    }
    ~RawLogCapture() { LogSetDebuggerOutput(nullptr); }
    RawLogCapture(const RawLogCapture&) = delete;
    RawLogCapture& operator=(const RawLogCapture&) = delete;

    std::vector<std::string> Messages() const { return Captured(); }

private:
    // The hook receives each message with one line feed appended.
    static void Record(const char* text, std::size_t size) {
        Captured().emplace_back(text, size > 0 ? size - 1 : 0);
    }

    static std::vector<std::string>& Captured() {
        static std::vector<std::string> messages;
        return messages;
    }
};
