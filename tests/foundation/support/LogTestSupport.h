#pragma once
// Helpers for the log tests: a fresh folder per test and the bytes of the
// files the logs wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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
