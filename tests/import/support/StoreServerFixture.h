#pragma once
// A running storage server for tests: its own working folder, a free
// loopback port and an alias no other test uses, and DCMTK's command-line
// peers to talk to it.
#include <arpa/inet.h>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/File.h"
#include "import/server/SCPSettings.h"
#include "import/server/StoreSCP.h"
#include "import/support/DicomFixtures.h"
#include "support/LoopbackPort.h"

namespace importtest {

inline int FreePort() { return testsupport::FreeLoopbackPort(); }

// An alias no other server of any test process uses.
inline String UniqueAlias(const std::string& name) {
    static std::atomic<int> counter{0};
    return String("Test " + name + " " + std::to_string(getpid()) + "-" + std::to_string(counter++));
}

// The exit status of a shell command, stopped after `seconds`; what it
// printed is shown when it fails.
inline int RunCommand(const std::string& command, int seconds = 60) {
    const std::string output = "command-output-" + std::to_string(getpid()) + "-" + std::to_string(std::rand()) + ".txt";
    const int status =
        std::system(("timeout " + std::to_string(seconds) + " " + command + " >" + output + " 2>&1").c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0) {
        std::ifstream printed(output);
        std::cerr << command << " ended with " << code << ":\n" << printed.rdbuf() << "\n";
    }
    std::remove(output.c_str());
    return code;
}

inline int Echo(int port, const std::string& options = "") {
    return RunCommand("echoscu -to 10 " + options + " 127.0.0.1 " + std::to_string(port), 20);
}

inline SCPSetting LoopbackSetting(const std::string& name, int port) {
    SCPSetting setting;
    setting.Alias = UniqueAlias(name);
    setting.Title = "TESTSCP";
    setting.Port = port;
    return setting;
}

// Waits (bounded) until the condition holds; answers whether it did.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The server's time-outs and association limit; the defaults are the
// server's own.
struct ServerLimits {
    ServerLimits(int request = 30) : requestTimeoutSeconds(request) {}
    int requestTimeoutSeconds;
    int idleTimeoutSeconds = 60;
    int maximumAssociations = 32;
};

// The server serving the given records with the folder as working directory.
class RunningServer {
public:
    // `prepare` fills the working folder before the server starts.
    RunningServer(const std::string& name, std::vector<SCPSetting> settings, ServerLimits limits = {},
                  const std::function<void(const ScratchFolder&)>& prepare = {})
        : folder_(name), savedWorkingDirectory_(WorkingDirectory) {
        if (prepare) prepare(folder_);
        WorkingDirectory = String(folder_.Native("").string());
        if (!WorkingDirectory.empty() && WorkingDirectory.back() == '/') WorkingDirectory.pop_back();
        SCPSettings() = std::move(settings);
        server_ = std::make_shared<StoreSCP>();
        server_->SetRequestTimeoutSeconds(limits.requestTimeoutSeconds);
        server_->SetIdleTimeoutSeconds(limits.idleTimeoutSeconds);
        server_->SetMaximumAssociations(limits.maximumAssociations);
        server_->FileReceived.connect([this](StoreSCP::Pointer, String path) {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back(path);
        });
        server_->StartServer();
        WaitFor([this] { return server_->IsServing() || !server_->IsServerTaskRunning(); });
    }
    ~RunningServer() {
        // Stopping first makes this the last reference: a store in flight
        // holds one until its response is sent.
        if (server_) server_->Stop();
        server_.reset();
        WorkingDirectory = savedWorkingDirectory_;
    }

    StoreSCP& Server() { return *server_; }
    int Port() const { return server_->GetPort(); }
    // The native scratch folder of record `index`.
    std::filesystem::path Scratch(int index = 0) const {
        return folder_.Native("Scratch/" + std::to_string(index));
    }
    const ScratchFolder& Folder() const { return folder_; }
    std::vector<String> Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    ScratchFolder folder_;
    String savedWorkingDirectory_;
    std::shared_ptr<StoreSCP> server_;
    std::mutex mutex_;
    std::vector<String> received_;
};

// A reception's file name: 64 hexadecimal digits and ".dcm".
inline bool IsDigestName(const std::string& name) {
    static const std::regex digest("[0-9A-F]{64}\\.dcm");
    return std::regex_match(name, digest);
}

inline std::string SopInstance(DcmFileFormat& file) {
    OFString value;
    file.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, value);
    return value.c_str();
}

// The names of the regular files of a folder, sorted.
inline std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace importtest
