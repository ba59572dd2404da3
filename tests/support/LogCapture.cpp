/*
 * Remembers how long the calling thread's log is at construction and later treats only the bytes
 * beyond that offset as captured. Each query reads the file again, so it also sees lines written
 * since the previous query. Lines, Messages and HasMessage build on each other, and the free
 * functions do the same splitting for the text of other logs.
 */
#include "support/LogCapture.h"

#include <system_error>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "support/FileText.h"

namespace testsupport {

LogCapture::LogCapture() {
    if (LogGetCurrentPath().empty()) LogOpenForThread("Test");
    // Lines go to the calling thread's own log or, on other threads, to the
    // fallback; either way this is the file they land in.
    path_ = ToNativePath(LogGetCurrentPath());
    std::error_code error;
    start_ = std::filesystem::file_size(path_, error);
    // On an error file_size returns the largest value, which would hide every later line.
    if (error) start_ = 0;
}

std::vector<std::string> LogCapture::Lines() const {
    const std::string text = ReadFileText(path_);
    return LogLines(start_ < text.size() ? text.substr(start_) : std::string());
}

std::vector<std::string> LogCapture::Messages() const {
    std::vector<std::string> messages;
    for (const std::string& line : Lines()) messages.push_back(LogMessage(line));
    return messages;
}

bool LogCapture::HasMessage(const std::string& message) const {
    for (const std::string& text : Messages())
        if (text == message) return true;
    return false;
}

std::vector<std::string> LogLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find("\r\n", begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        // Skips the CR LF. "a\r\nb" gives "a", then "b" from offset 3; a final CR LF adds no empty
        // line.
        begin = end + 2;
    }
    return lines;
}

std::string LogMessage(const std::string& line) {
    // A plain line is "YYYY-MM-DD HH:MM:SS" + blank + (2 x indent + 1) blanks + message.
    std::size_t start = 20;
    while (start < line.size() && line[start] == ' ') ++start;
    // The stamp takes 19 characters and one blank, so the indentation starts at 20: with indent 1
    // its three blanks end at 22 and the message starts at 23. A line with nothing there gives an
    // empty message.
    return start < line.size() ? line.substr(start) : std::string();
}

std::string ReadThreadLog(const std::filesystem::path& programFolder, const std::string& threadName) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(programFolder / "Viewer" / "Logs", error))
        if (entry.path().filename().string().rfind(threadName + " ", 0) == 0)
            return ReadFileText(entry.path());
    return std::string();
}

}  // namespace testsupport
