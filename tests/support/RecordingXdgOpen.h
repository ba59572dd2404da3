#pragma once
// A folder with an executable "xdg-open" that writes its process id and its
// arguments (each ended by a null character) to the file named by
// VELKORA_OPEN_RECORD, put first on PATH for the object's life. Tests that
// open paths or addresses see exactly what reached the program.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/FileText.h"
#include "support/Waiting.h"

namespace testsupport {

class RecordingXdgOpen {
public:
    RecordingXdgOpen() : folder_(std::filesystem::absolute("open-with-shell-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "bin");
        const std::filesystem::path script = folder_ / "bin" / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "printf '%s\\n' \"$$\" > \"$VELKORA_OPEN_RECORD.part\"\n"
                                 "printf '%s\\0' \"$@\" >> \"$VELKORA_OPEN_RECORD.part\"\n"
                                 "mv \"$VELKORA_OPEN_RECORD.part\" \"$VELKORA_OPEN_RECORD\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        setenv("PATH", ((folder_ / "bin").string() + ":" + savedPath_).c_str(), 1);
    }
    ~RecordingXdgOpen() {
        setenv("PATH", savedPath_.c_str(), 1);
        unsetenv("VELKORA_OPEN_RECORD");
        std::filesystem::remove_all(folder_);
    }
    RecordingXdgOpen(const RecordingXdgOpen&) = delete;
    RecordingXdgOpen& operator=(const RecordingXdgOpen&) = delete;

    struct Call {
        // 0 when the program was not started within the patience.
        int pid = 0;
        std::vector<std::string> arguments;
    };

    // Runs `open` on the calling thread (PATH is read there) and returns
    // what the recording program received.
    Call Record(const std::function<void()>& open, std::chrono::seconds patience = std::chrono::seconds(10)) {
        const std::filesystem::path record = folder_ / ("call-" + std::to_string(++calls_));
        setenv("VELKORA_OPEN_RECORD", record.c_str(), 1);
        open();
        Call call;
        if (!WaitUntil([&] { return std::filesystem::exists(record); }, patience)) return call;
        const std::string written = ReadFileText(record);
        const std::size_t line = written.find('\n');
        call.pid = std::stoi(written.substr(0, line));
        std::size_t start = line + 1;
        for (std::size_t end; (end = written.find('\0', start)) != std::string::npos; start = end + 1)
            call.arguments.push_back(written.substr(start, end - start));
        return call;
    }

    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::string savedPath_;
    int calls_ = 0;
};

}  // namespace testsupport
