// A file through a relay connection both ways, against a plain loopback copy
// of the same file in the same run (read the file, send it, receive it,
// write it): the file conversation should reach at least 0.8 of the plain
// copy ("vs_baseline") for 64 MiB; 1 MiB is reported. "Save" is the client reading
// and sending while the peer writes; "Get" is the peer sending while the
// client writes the name it asked for.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "server/LoopbackConnection.h"
#include "server/sockets/Sockets.h"
#include "server/wire/WinsockFile.h"
#include "support/BaselineRatio.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder with the file to send, of `size` bytes.
struct Files {
    fs::path folder;
    fs::path source;
    fs::path target;

    explicit Files(std::size_t size)
        : folder(fs::temp_directory_path() / ("relay-bench-" + std::to_string(getpid()))),
          source(folder / "source.draw"), target(folder / "target.draw") {
        fs::create_directories(folder);
        std::vector<char> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = char(i * 2654435761u >> 24);
        std::ofstream(source, std::ios::binary).write(bytes.data(), std::streamsize(size));
    }
    ~Files() { fs::remove_all(folder); }
};

// The plain copy: read the whole file, send its length and bytes; the other
// side receives them and writes the whole file.
void PlainSend(int handle, const fs::path& source) {
    std::ifstream in(source, std::ios::binary);
    std::vector<char> bytes(fs::file_size(source));
    in.read(bytes.data(), std::streamsize(bytes.size()));
    const std::uint64_t size = bytes.size();
    SendAll(handle, reinterpret_cast<const char*>(&size), sizeof size);
    SendAll(handle, bytes.data(), bytes.size());
}

void PlainReceive(int handle, const fs::path& target) {
    std::uint64_t size = 0;
    ReceiveAll(handle, reinterpret_cast<char*>(&size), sizeof size);
    std::vector<char> bytes(size);
    ReceiveAll(handle, bytes.data(), bytes.size());
    std::ofstream(target, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

void BM_Transfer_PlainCopy(benchmark::State& state) {
    const Files files(std::size_t(state.range(0)));
    LoopbackConnection connection;
    ThroughputTimer timer(state);
    for (auto _ : state) {
        std::thread sender([&] { PlainSend(connection.near, files.source); });
        PlainReceive(connection.far, files.target);
        sender.join();
    }
    RecordBaseline("transfer", state.range(0), timer.Finish(state.range(0)));
}

// One conversation without the hash: `from` sends the source, `to` writes
// the target it expects.
bool Converse(SocketHandle from, SocketHandle to, const Files& files) {
    const String expected = String(files.target.string());
    bool sent = false;
    std::thread sender([&] {
        WinsockFile file;
        sent = file.Send(from, false, [&](const String&, const String&, const String&) { return expected; },
                         String(files.source.string()), "", "");
    });
    WinsockFile file;
    const bool received = file.Recv(to, false, &expected);
    sender.join();
    return sent && received;
}

void BM_Transfer_Save(benchmark::State& state) {
    const Files files(std::size_t(state.range(0)));
    LoopbackConnection connection;
    ThroughputTimer timer(state);
    for (auto _ : state)
        if (!Converse(connection.near, connection.far, files)) state.SkipWithError("conversation failed");
    ReportAgainstBaseline(state, "transfer", state.range(0), timer.Finish(state.range(0)));
}

void BM_Transfer_Get(benchmark::State& state) {
    const Files files(std::size_t(state.range(0)));
    LoopbackConnection connection;
    ThroughputTimer timer(state);
    for (auto _ : state)
        if (!Converse(connection.far, connection.near, files)) state.SkipWithError("conversation failed");
    ReportAgainstBaseline(state, "transfer", state.range(0), timer.Finish(state.range(0)));
}

}  // namespace

#define TRANSFER_SIZES Arg(1 << 20)->Arg(64 << 20)->UseRealTime()
BENCHMARK(BM_Transfer_PlainCopy)->TRANSFER_SIZES;
BENCHMARK(BM_Transfer_Save)->TRANSFER_SIZES;
BENCHMARK(BM_Transfer_Get)->TRANSFER_SIZES;
