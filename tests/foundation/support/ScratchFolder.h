#pragma once
// Helpers for the file and folder tests: a scratch folder below the test's
// working directory that is removed again, small file writers, and the last
// line of the calling thread's log.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/support/LogTestSupport.h"
#include "foundation/logging/Log.h"
#include "foundation/text/String.h"

namespace filestest {

namespace fs = std::filesystem;

// A fresh folder named after the test, removed with everything below it when
// the object goes. `Text` is its path as the system writes paths (relative,
// backslashes); `Native` is the same folder for the test's own checks.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : name_("scratch-" + name + "-" + std::to_string(getpid())) {
        fs::remove_all(name_);
        fs::create_directories(name_);
    }
    ~ScratchFolder() {
        std::error_code error;
        fs::permissions(name_, fs::perms::all, fs::perm_options::add, error);
        fs::remove_all(name_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    String Text(const std::string& relative = "") const {
        String text(name_);
        if (!relative.empty()) text += "\\" + relative;
        return text;
    }
    fs::path Native(const std::string& relative = "") const {
        std::string path = name_;
        if (!relative.empty()) path += "/" + relative;
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    }

    // Writes a file (and its folders) below the scratch folder.
    void Write(const std::string& relative, const std::string& content = "x") const {
        const fs::path path = Native(relative);
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    void Folder(const std::string& relative) const { fs::create_directories(Native(relative)); }
    // A file of `size` bytes that takes no room on disk.
    void Sparse(const std::string& relative, std::uintmax_t size) const {
        Write(relative, "");
        fs::resize_file(Native(relative), size);
    }

private:
    std::string name_;
};

// A log of the test thread's own. Test processes run side by side: a name
// of the process's own keeps their lines out of each other's files.
inline void OpenTestLog() { LogOpenForThread("FilesTest" + std::to_string(getpid())); }

// Lines of the log that receives the calling thread's lines, without their
// line ends.
inline std::vector<std::string> LogLines() {
    return logtest::CrlfLines(logtest::ReadBytes(LogGetCurrentPath()));
}

inline std::string LastLogLine() {
    const std::vector<std::string> lines = LogLines();
    return lines.empty() ? std::string() : lines.back();
}

// The message of a log line: the text after the UTC time stamp and the
// blanks of an empty category and of the indentation. Empty for a line that
// does not start with a time stamp and a blank.
inline std::string LogMessage(const std::string& line) {
    if (!logtest::StartsWithLineStamp(line) || line.size() <= 20 || line[19] != ' ') return std::string();
    const std::size_t start = line.find_first_not_of(' ', 19);
    return start == std::string::npos ? std::string() : line.substr(start);
}

// A log line whose message is exactly `message`.
inline bool IsLogLine(const std::string& line, const std::string& message) {
    return !message.empty() && LogMessage(line) == message;
}

}  // namespace filestest
