// Receiving 300 CT slices (512 x 512) over loopback: our storage server with
// its filing slot against DCMTK's storescp writing to a folder (run with
// TCP_NODELAY=1 and --fork, so that it serves parallel associations at once
// as ours does), for several senders: storescu with and without
// TCP_NODELAY, Orthanc, and four storescu at once. The ratio shows whether
// any sender still meets the 40 ms delayed-acknowledgement stall per object.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/File.h"
#include "import/server/ReceivedFileFiling.h"
#include "import/server/SCPSettings.h"
#include "import/server/StoreSCP.h"
#include "import/support/BenchmarkFolders.h"
#include "import/support/OrthancSender.h"
#include "import/tree/DicomDirectory.h"
#include "support/BaselineRatio.h"
#include "support/LoopbackPort.h"
#include "support/Percentile.h"

namespace {

namespace fs = std::filesystem;

constexpr int Slices = 300;

enum class SendingTool { Storescu, Orthanc };

struct Sender {
    const char* name;
    SendingTool tool;
    // storescu's environment.
    const char* environment;
    int parallel;
};

const Sender Senders[] = {{"NoDelaySender", SendingTool::Storescu, "TCP_NODELAY=1", 1},
                          {"DefaultSender", SendingTool::Storescu, "", 1},
                          {"Orthanc", SendingTool::Orthanc, "", 1},
                          {"FourNoDelaySenders", SendingTool::Storescu, "TCP_NODELAY=1", 4}};

const fs::path& SliceFolder() {
    static const fs::path folder = benchfolders::BenchmarkFilesRoot() / "ct300";
    return folder;
}

// One Orthanc for the whole run, the slices uploaded once; it stops at exit.
benchorthanc::OrthancSender& OrthancPeer() {
    static benchorthanc::OrthancSender orthanc(
        fs::temp_directory_path() / ("velkora-orthanc-sender-" + std::to_string(getpid())), [] {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(SliceFolder())) files.push_back(entry.path());
            return files;
        }());
    return orthanc;
}

std::int64_t FolderBytes(const fs::path& folder) {
    std::int64_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) bytes += std::int64_t(entry.file_size());
    return bytes;
}

bool WaitForEcho(int port) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string command = "echoscu 127.0.0.1 " + std::to_string(port) + " >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Sends the slices with every sender process at once; true when all succeeded.
bool SendAll(const Sender& sender, int port) {
    if (sender.tool == SendingTool::Orthanc) return OrthancPeer().Send("BENCH", port) == Slices;
    std::vector<std::thread> threads;
    std::vector<int> results(sender.parallel, -1);
    for (int index = 0; index < sender.parallel; ++index)
        threads.emplace_back([&, index] {
            const std::string command = std::string("env ") + sender.environment + " storescu +sd 127.0.0.1 " +
                                        std::to_string(port) + " " + SliceFolder().string() + " >/dev/null 2>&1";
            results[index] = std::system(command.c_str());
        });
    for (std::thread& thread : threads) thread.join();
    for (const int result : results)
        if (result != 0) return false;
    return true;
}

// Orthanc starts and uploads before the first timed sending.
bool SenderReady(const Sender& sender) { return sender.tool != SendingTool::Orthanc || OrthancPeer().Ready(); }

// The seconds of each sending. On this shared machine a sending now and then
// meets the disk flushing earlier ones, so the median is the figure to read.
struct SendingTimes {
    std::vector<double> seconds;

    template <class Send>
    void Time(const Send& send) {
        const auto start = std::chrono::steady_clock::now();
        send();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }

    double Median() const { return Percentile(seconds, 50); }
};

void Report(benchmark::State& state, const Sender& sender, const SendingTimes& times) {
    const std::int64_t bytes = FolderBytes(SliceFolder()) * sender.parallel;
    state.SetBytesProcessed(bytes * std::int64_t(times.seconds.size()));
    const double median = times.Median();
    state.counters["median_ms"] = median * 1000;
    if (median > 0) state.counters["images_per_s"] = Slices * sender.parallel / median;
}

void BM_Storescp(benchmark::State& state, const Sender& sender) {
    const fs::path out = fs::temp_directory_path() / ("velkora-storescp-" + std::to_string(getpid()));
    fs::create_directories(out);
    const int port = testsupport::FreeLoopbackPort();
    const pid_t child = fork();
    if (child == 0) {
        setenv("TCP_NODELAY", "1", 1);
        // It warns on every file it overwrites.
        if (freopen("/dev/null", "w", stderr) == nullptr || freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
        execlp("storescp", "storescp", "--fork", "-od", out.c_str(), std::to_string(port).c_str(), nullptr);
        _exit(127);
    }
    if (!WaitForEcho(port)) state.SkipWithError("storescp did not start");
    if (!SenderReady(sender)) state.SkipWithError("the sender did not start");
    SendingTimes times;
    for (auto _ : state)
        times.Time([&] {
            if (!SendAll(sender, port)) state.SkipWithError("sending failed");
        });
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    fs::remove_all(out);
    Report(state, sender, times);
    RecordBaseline(sender.name, 0, 1 / times.Median());
}

void BM_StoreSCP(benchmark::State& state, const Sender& sender) {
    const fs::path folder = fs::temp_directory_path() / ("velkora-storescp-ours-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const String savedWorkingDirectory = WorkingDirectory;
    WorkingDirectory = String(folder.string());
    SCPSettings() = {SCPSetting{String("Bench " + std::to_string(getpid()) + " " + sender.name), "BENCH", testsupport::FreeLoopbackPort(),
                                false, "", ""}};
    DicomDirectory::Pointer store = std::make_shared<DicomDirectory>();
    SendingTimes times;
    {
        auto server = std::make_shared<StoreSCP>();
        // As the document's slot does: each association files on its own
        // thread, and the tree locks itself.
        server->FileReceived.connect([&](StoreSCP::Pointer, String path) { FileReceivedFile(*store, path); });
        server->StartServer();
        if (!WaitForEcho(SCPSettings()[0].Port)) state.SkipWithError("server did not start");
        if (!SenderReady(sender)) state.SkipWithError("the sender did not start");
        for (auto _ : state)
            times.Time([&] {
                if (!SendAll(sender, SCPSettings()[0].Port)) state.SkipWithError("sending failed");
            });
        server->Stop();
    }
    WorkingDirectory = savedWorkingDirectory;
    fs::remove_all(folder);
    Report(state, sender, times);
    ReportAgainstBaseline(state, sender.name, 0, 1 / times.Median());
    // A sender that waits for acknowledgements against the no-delay one:
    // about 1 unless the delayed-acknowledgement stall is back.
    static double noDelaySeconds = 0;
    const double secondsPerSending = times.Median();
    if (std::string(sender.name) == Senders[0].name)
        noDelaySeconds = secondsPerSending;
    else if (sender.parallel == 1 && noDelaySeconds > 0)
        state.counters["time_vs_nodelay"] = secondsPerSending / noDelaySeconds;
}

const bool registered = [] {
    for (const Sender& sender : Senders) {
        benchmark::RegisterBenchmark((std::string("Receive300/storescp/") + sender.name).c_str(), BM_Storescp, sender)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("Receive300/StoreSCP/") + sender.name).c_str(), BM_StoreSCP, sender)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace
