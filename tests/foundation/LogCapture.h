#pragma once
// Collects the messages handed to the log while a test runs, exactly as
// given (line feeds included), through the log's debugger-output hook: no
// file is involved, so test processes running side by side cannot mix
// their lines.
#include <cstddef>
#include <string>
#include <vector>

#include "foundation/Log.h"

class LogCapture {
public:
    LogCapture() {
        Captured().clear();
        LogSetDebuggerOutput(Record);
    }
    ~LogCapture() { LogSetDebuggerOutput(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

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
