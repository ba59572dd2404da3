// A folder of 1,000 files of 4 KiB through the folder transfer with the hash
// (SendDirectory against RecvDirectory on loopback, every file new to the
// receiver), beside one plain loopback copy of the same bytes in the same
// run ("vs_baseline"). Reported, not gated: each file takes its own round
// trips (name, size, hash, answer, data, answer), which dominate by design.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/File.h"
#include "foundation/paths/Paths.h"
#include "server/files/WinsockDirectory.h"
#include "server/LoopbackConnection.h"
#include "server/sockets/Sockets.h"
#include "support/BaselineRatio.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 1000;
constexpr std::size_t kFileBytes = 4096;

// The listed folder with its files, and the receiver's working directory.
struct Folders {
    fs::path root = fs::temp_directory_path() / ("directory-bench-" + std::to_string(getpid()));
    fs::path source = root / "source";
    fs::path work = root / "work";
    String saved = WorkingDirectory;

    Folders() {
        fs::create_directories(source);
        fs::create_directories(work);
        std::vector<char> bytes(kFileBytes);
        for (int f = 0; f < kFiles; ++f) {
            for (std::size_t i = 0; i < kFileBytes; ++i) bytes[i] = char((i + std::size_t(f)) * 2654435761u >> 24);
            std::ofstream(source / ("file" + std::to_string(f) + ".bin"), std::ios::binary)
                .write(bytes.data(), std::streamsize(bytes.size()));
        }
        WorkingDirectory = work.string();
    }
    ~Folders() {
        WorkingDirectory = saved;
        fs::remove_all(root);
    }
};

constexpr std::int64_t kTotalBytes = std::int64_t(kFiles) * std::int64_t(kFileBytes);

// The same bytes read from the files, sent at once and written to one file.
void BM_Directory_PlainCopy(benchmark::State& state) {
    const Folders folders;
    LoopbackConnection connection;
    ThroughputTimer timer(state);
    for (auto _ : state) {
        std::thread sender([&] {
            std::vector<char> bytes(kTotalBytes);
            for (int f = 0; f < kFiles; ++f)
                std::ifstream(folders.source / ("file" + std::to_string(f) + ".bin"), std::ios::binary)
                    .read(bytes.data() + std::size_t(f) * kFileBytes, std::streamsize(kFileBytes));
            SendAll(connection.near, bytes.data(), bytes.size());
        });
        std::vector<char> received(kTotalBytes);
        ReceiveAll(connection.far, received.data(), received.size());
        std::ofstream(folders.work / "copy.bin", std::ios::binary | std::ios::trunc)
            .write(received.data(), std::streamsize(received.size()));
        sender.join();
    }
    RecordBaseline("directory", kTotalBytes, timer.Finish(kTotalBytes));
}

void BM_Directory_WithHash(benchmark::State& state) {
    const Folders folders;
    LoopbackConnection connection;
    const String listed = String(folders.source.string()) + "\\";
    const WinsockFile::NameMapper mapper = [](const String& local, const String&, const String&) {
        return "Got\\" + GetFileName(local);
    };
    ThroughputTimer timer(state);
    for (auto _ : state) {
        bool sent = false;
        std::thread sender([&] { sent = WinsockDirectory::SendDirectory(connection.near, true, listed, mapper, "", ""); });
        const bool received = WinsockDirectory::RecvDirectory(connection.far, true, "Got\\", "", "");
        sender.join();
        if (!sent || !received) state.SkipWithError("transfer failed");
        // Every round sends every file again.
        timer.Untimed([&] { fs::remove_all(folders.work / "Got"); });
    }
    ReportAgainstBaseline(state, "directory", kTotalBytes, timer.Finish(kTotalBytes));
}

}  // namespace

BENCHMARK(BM_Directory_PlainCopy)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Directory_WithHash)->UseRealTime()->Unit(benchmark::kMillisecond);
