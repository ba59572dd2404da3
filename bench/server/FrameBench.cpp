// Frames over loopback against a plain send/recv loop moving the same bytes
// in the same run: WinsockFile::Write and Read of 1 MiB and 64 MiB frames
// should reach at least 0.8 of the plain loop ("vs_baseline"). A frame
// leaves in pieces of WinsockFile::kPieceBytes with a yield after each, so
// the write's baseline sends the same pieces and yields as often, and the
// ratio shows what the frame code adds; "vs_whole_send" sets it
// against one send of the whole payload as well, which shows what the
// pieces themselves cost once the socket's buffer is full. The keystream's
// speed is reported in bytes per second.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "server/LoopbackConnection.h"
#include "server/sockets/Sockets.h"
#include "server/wire/KeyStream.h"
#include "server/wire/WinsockFile.h"
#include "support/BaselineRatio.h"

namespace {

const std::vector<char>& Payload() {
    static const std::vector<char> bytes = [] {
        std::vector<char> made(std::size_t(64) << 20);
        for (std::size_t i = 0; i < made.size(); ++i) made[i] = char(i * 2654435761u >> 24);
        return made;
    }();
    return bytes;
}

std::string Header(std::uint32_t length) {
    return {char(length), char(length >> 8), char(length >> 16), char(length >> 24)};
}

// As SendAll, each send at most `piece` bytes and followed by a yield, as a
// frame's pieces are.
bool SendAllInPieces(int handle, const char* bytes, std::size_t count, std::size_t piece) {
    while (count > 0) {
        const ssize_t n = send(handle, bytes, std::min(count, piece), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes += n;
        count -= std::size_t(n);
        std::this_thread::yield();
    }
    return true;
}

// Takes whatever arrives on `handle` until it closes.
std::thread Drain(int handle) {
    return std::thread([handle] {
        std::vector<char> sink(1 << 20);
        while (recv(handle, sink.data(), sink.size(), 0) > 0) {
        }
    });
}

// Sends frames of `size` on `handle` until it fails.
std::thread Feed(int handle, std::uint32_t size) {
    return std::thread([handle, size] {
        const std::string header = Header(size);
        while (SendAll(handle, header.data(), 4) && SendAll(handle, Payload().data(), size)) {
        }
    });
}

void BM_Write_PlainSend(benchmark::State& state) {
    const std::uint32_t size = std::uint32_t(state.range(0));
    LoopbackConnection connection;
    std::thread drain = Drain(connection.far);
    const std::string header = Header(size);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        SendAll(connection.near, header.data(), 4);
        SendAll(connection.near, Payload().data(), size);
    }
    RecordBaseline("write-whole", state.range(0), timer.Finish(state.range(0) + 4));
    Shutdown(connection.near, SD_SEND);
    drain.join();
}

void BM_Write_PlainSendPieces(benchmark::State& state) {
    const std::uint32_t size = std::uint32_t(state.range(0));
    LoopbackConnection connection;
    std::thread drain = Drain(connection.far);
    const std::string header = Header(size);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        SendAll(connection.near, header.data(), 4);
        SendAllInPieces(connection.near, Payload().data(), size, WinsockFile::kPieceBytes);
    }
    RecordBaseline("write", state.range(0), timer.Finish(state.range(0) + 4));
    Shutdown(connection.near, SD_SEND);
    drain.join();
}

void BM_Write_Frame(benchmark::State& state) {
    const std::uint32_t size = std::uint32_t(state.range(0));
    LoopbackConnection connection;
    std::thread drain = Drain(connection.far);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        if (!WinsockFile::Write(connection.near, Payload().data(), size)) state.SkipWithError("write failed");
    }
    const double throughput = timer.Finish(state.range(0) + 4);
    ReportAgainstBaseline(state, "write", state.range(0), throughput);
    ReportAgainstBaseline(state, "write-whole", state.range(0), throughput, "vs_whole_send");
    Shutdown(connection.near, SD_SEND);
    drain.join();
}

void BM_Read_PlainRecv(benchmark::State& state) {
    const std::uint32_t size = std::uint32_t(state.range(0));
    LoopbackConnection connection;
    std::thread feed = Feed(connection.far, size);
    std::vector<char> buffer(std::size_t(size) + 4);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        if (!ReceiveAll(connection.near, buffer.data(), buffer.size())) state.SkipWithError("recv failed");
    }
    RecordBaseline("read", state.range(0), timer.Finish(state.range(0) + 4));
    Shutdown(connection.near, SD_BOTH);
    shutdown(connection.far, SHUT_RDWR);
    feed.join();
}

void BM_Read_Frame(benchmark::State& state) {
    const std::uint32_t size = std::uint32_t(state.range(0));
    LoopbackConnection connection;
    std::thread feed = Feed(connection.far, size);
    NetBuffer buffer;
    buffer.Reserve(65536);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        if (!WinsockFile::Read(connection.near, buffer)) state.SkipWithError("read failed");
    }
    ReportAgainstBaseline(state, "read", state.range(0), timer.Finish(state.range(0) + 4));
    Shutdown(connection.near, SD_BOTH);
    shutdown(connection.far, SHUT_RDWR);
    feed.join();
}

void BM_KeyStream_Apply(benchmark::State& state) {
    std::vector<std::uint8_t> bytes(std::size_t(state.range(0)));
    KeyStream keys;
    keys.Seed(12345);
    for (auto _ : state) {
        keys.Apply(bytes.data(), std::int32_t(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

#define FRAME_SIZES Arg(1 << 20)->Arg(64 << 20)->UseRealTime()
BENCHMARK(BM_Write_PlainSend)->FRAME_SIZES;
BENCHMARK(BM_Write_PlainSendPieces)->FRAME_SIZES;
BENCHMARK(BM_Write_Frame)->FRAME_SIZES;
BENCHMARK(BM_Read_PlainRecv)->FRAME_SIZES;
BENCHMARK(BM_Read_Frame)->FRAME_SIZES;
BENCHMARK(BM_KeyStream_Apply)->Arg(1 << 20);
