#pragma once
// Collects the messages this thread's log receives while a test runs, so
// tests can check the system's exact log texts.
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/Log.h"
#include "foundation/NativePath.h"

class LogCapture {
public:
    LogCapture() {
        // Test processes run side by side in one folder: a name of their
        // own keeps their lines apart.
        LogOpenForThread(String("FoundationTest" + std::to_string(getpid())));
        start_ = Contents().size();
    }

    // Messages written since construction, without time stamp and
    // indentation; line feeds inside a message show as the blanks the log
    // turns them into.
    std::vector<std::string> Messages() const {
        const std::string text = Contents().substr(start_);
        std::vector<std::string> messages;
        size_t lineStart = 0;
        for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", lineStart)) {
            // "YYYY-MM-DD HH:MM:SS" + blank + (empty category) + one blank of indentation.
            constexpr size_t Prefix = 21;
            const std::string line = text.substr(lineStart, end - lineStart);
            messages.push_back(line.size() >= Prefix ? line.substr(Prefix) : line);
            lineStart = end + 2;
        }
        return messages;
    }

private:
    static std::string Contents() {
        std::ifstream file(ToNativePath(LogGetCurrentPath()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    size_t start_ = 0;
};
