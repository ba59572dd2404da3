#include "support/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "foundation/Log.h"
#include "foundation/NativePath.h"

namespace testsupport {

LogCapture::LogCapture() {
    if (LogGetCurrentPath().empty()) LogOpenForThread("Test");
    // Lines go to the calling thread's own log or, on other threads, to the
    // fallback; either way this is the file they land in.
    path_ = ToNativePath(LogGetCurrentPath());
    std::error_code error;
    start_ = std::filesystem::file_size(path_, error);
    if (error) start_ = 0;
}

std::vector<std::string> LogCapture::Lines() const {
    std::ifstream file(path_, std::ios::binary);
    std::vector<std::string> lines;
    if (!file) return lines;
    file.seekg(std::streamoff(start_));
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find("\r\n", begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 2;
    }
    return lines;
}

std::vector<std::string> LogCapture::Messages() const {
    // A plain line is "YYYY-MM-DD HH:MM:SS" + blank + (2 x indent + 1) blanks + message.
    std::vector<std::string> messages;
    for (const std::string& line : Lines()) {
        std::size_t start = 20;
        while (start < line.size() && line[start] == ' ') ++start;
        messages.push_back(start < line.size() ? line.substr(start) : std::string());
    }
    return messages;
}

bool LogCapture::HasMessage(const std::string& message) const {
    for (const std::string& text : Messages())
        if (text == message) return true;
    return false;
}

}  // namespace testsupport
