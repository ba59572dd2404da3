#pragma once
// Helpers for the log tests: a fresh folder per test and the bytes of the
// files the logs wrote.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/paths/NativePath.h"
#include "foundation/text/String.h"
#include "support/FileText.h"

namespace logtest {

inline std::string ReadBytes(const String& path) {
    return testsupport::ReadFileText(std::string(ToNativePath(path)));
}

// The lines of a log file, each without its CRLF. Fails the test when a line
// does not end with CRLF or a bare line feed appears.
inline std::vector<std::string> CrlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated last line: " << bytes.substr(start);
            break;
        }
        const std::string line = bytes.substr(start, end - start);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "bare line feed in: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// Whether the text follows the layout character for character, each '#' of
// the layout standing for one decimal digit.
inline bool FollowsDigitLayout(std::string_view text, std::string_view layout) {
    if (text.size() != layout.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (layout[i] == '#' ? !digit : text[i] != layout[i]) return false;
    }
    return true;
}

// The UTC time stamp that starts every log line.
constexpr std::string_view LineStampLayout = "####-##-## ##:##:##";

inline bool StartsWithLineStamp(std::string_view line) {
    return FollowsDigitLayout(line.substr(0, LineStampLayout.size()), LineStampLayout);
}

// The writer's digit and the line's number of a line "<stamp>  <name><digit>
// <number>", as the tests' writer threads log them; -1 and -1 for a line of
// any other form.
struct NumberedLine {
    int writer = -1;
    int number = -1;
};

inline NumberedLine ParseNumberedLine(std::string_view line, std::string_view name) {
    if (!StartsWithLineStamp(line)) return {};
    std::string_view rest = line.substr(LineStampLayout.size());
    const std::string prefix = "  " + std::string(name);
    if (rest.substr(0, prefix.size()) != prefix) return {};
    rest.remove_prefix(prefix.size());
    if (rest.size() < 3 || !FollowsDigitLayout(rest.substr(0, 2), "# ")) return {};
    const std::string_view number = rest.substr(2);
    if (number.size() > 9 || !FollowsDigitLayout(number, std::string(number.size(), '#'))) return {};
    return {rest[0] - '0', std::stoi(std::string(number))};
}

// The text after the 19-character time stamp and its blank.
inline std::string AfterTimeStamp(const std::string& line) {
    return line.size() >= 20 ? line.substr(20) : std::string();
}

// "LogTests\<suite>.<test>\", emptied, as a backslash path text.
inline String FreshFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const String folder =
        String("LogTests\\") + info->test_suite_name() + "." + info->name() + "\\";
    std::filesystem::remove_all(ToNativePath(folder));
    std::filesystem::create_directories(ToNativePath(folder));
    return folder;
}

}  // namespace logtest
