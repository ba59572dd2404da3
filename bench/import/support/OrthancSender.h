#pragma once
// Orthanc as a benchmark sender: the peer script's serving mode, started once
// with the slices uploaded, then asked to send its study to one receiver
// after another. Only the sending is timed; starting and uploading are not.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/LoopbackPort.h"

namespace benchorthanc {

class OrthancSender {
public:
    // Starts Orthanc with `files` uploaded; Ready() tells whether it came up.
    OrthancSender(const std::filesystem::path& work, const std::vector<std::filesystem::path>& files) {
        std::filesystem::create_directories(work);
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0) return;
        if (pipe(fromChild) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        std::vector<std::string> arguments = {VELKORA_PYTHON, VELKORA_ORTHANC_PEER_SCRIPT, "--serve", work.string(),
                                              std::to_string(testsupport::FreeLoopbackPort()),
                                              std::to_string(testsupport::FreeLoopbackPort())};
        for (const std::filesystem::path& file : files) arguments.push_back(file.string());
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        child_ = fork();
        if (child_ == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            close(toChild[0]);
            close(toChild[1]);
            close(fromChild[0]);
            close(fromChild[1]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        commands_ = fdopen(toChild[1], "w");
        answers_ = fdopen(fromChild[0], "r");
        ready_ = child_ > 0 && commands_ && answers_ && ReadLine() == "ready";
    }

    ~OrthancSender() {
        // The end of the commands stops Orthanc and the script.
        if (commands_) fclose(commands_);
        if (answers_) fclose(answers_);
        if (child_ > 0) waitpid(child_, nullptr, 0);
    }

    OrthancSender(const OrthancSender&) = delete;
    OrthancSender& operator=(const OrthancSender&) = delete;

    bool Ready() const { return ready_; }

    // Sends the study to the receiver at `port` on loopback; the number of
    // instances sent, -1 when sending failed.
    int Send(const std::string& title, int port) {
        if (!ready_) return -1;
        std::fprintf(commands_, "%s %d\n", title.c_str(), port);
        std::fflush(commands_);
        const std::string answer = ReadLine();
        char* end = nullptr;
        const long count = std::strtol(answer.c_str(), &end, 10);
        return answer.empty() || *end != '\0' ? -1 : int(count);
    }

private:
    std::string ReadLine() {
        char line[64];
        if (!std::fgets(line, sizeof line, answers_)) return std::string();
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }

    pid_t child_ = -1;
    FILE* commands_ = nullptr;
    FILE* answers_ = nullptr;
    bool ready_ = false;
};

}  // namespace benchorthanc
