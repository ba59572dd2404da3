#pragma once
// Reads back logs: what code under test wrote to the calling thread's log
// (the thread gets a log of its own, "Test", on first use), and the whole
// log of another thread or another process.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class LogCapture {
public:
    // Lines written before construction are not seen.
    LogCapture();
    // Whole lines written since construction, time stamp and indentation included.
    std::vector<std::string> Lines() const;
    // Whether some line's message (the text after the time stamp and the
    // indentation) is exactly `message`.
    bool HasMessage(const std::string& message) const;
    // The messages of the lines, without time stamp and indentation.
    std::vector<std::string> Messages() const;

private:
    std::string path_;
    std::uintmax_t start_ = 0;
};

// The lines of a log's text, each without its CR LF.
std::vector<std::string> LogLines(const std::string& text);

// A line's message: the text after the time stamp and the indentation.
std::string LogMessage(const std::string& line);

// The whole text of the log that the thread named `threadName` writes in
// the program folder ("Viewer/Logs/<threadName> <time stamp>.log"); empty
// while there is none.
std::string ReadThreadLog(const std::filesystem::path& programFolder, const std::string& threadName);

}  // namespace testsupport
