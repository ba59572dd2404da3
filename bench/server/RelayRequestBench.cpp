// Requests through a relay client thread against the tests' relay server on
// loopback: the page round trip (queue a GetText, wait until it ran; p50 and
// p99 of 1,000, in microseconds), and how long queuing a keep-alive takes
// while the thread's handler is blocked on a server that does not answer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/queue/PageMailbox.h"
#include "server/queue/WinsockClientThread.h"
#include "server/support/TestRelayServer.h"
#include "server/wire/PortConfig.h"
#include "support/Percentile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using servertest::Exchange;
using servertest::Reply;
using servertest::TestRelayServer;

void UsePort(int port) {
    const fs::path path = fs::temp_directory_path() / ("relay-bench-port-" + std::to_string(port) + ".cfg");
    std::ofstream(path) << "<ConnectionPort Value=\"" << port << "\"/>\n<ShouldUpdate Value=\"0\"/>\n";
    PortConfig::Initialize(path.string());
    fs::remove(path);
}

bool WaitFinished(const WinsockClientThread& thread, std::int32_t ticket) {
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!thread.IsFinished(ticket))
        if (Clock::now() > end) return false;
    return true;
}

void BM_GetText_RoundTrip(benchmark::State& state) {
    TestRelayServer server([](const Exchange& exchange) {
        return exchange.text.rfind("Sending UID: ", 0) == 0 ? Reply::Of("page<br><HR>") : Reply::Proper();
    });
    UsePort(server.Port());
    WinsockClientThread thread("127.0.0.1");
    if (!WaitFinished(thread, thread.QueueConnect()) || !thread.Client().IsConnected()) {
        state.SkipWithError("no connection");
        return;
    }
    const auto box = std::make_shared<PageMailbox>();
    std::vector<double> micros;
    micros.reserve(std::size_t(state.max_iterations));
    std::int32_t uid = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!WaitFinished(thread, thread.QueueGetText(++uid, box))) state.SkipWithError("no reply");
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        benchmark::DoNotOptimize(box->Take());
    }
    state.counters["p50_us"] = Percentile(micros, 50);
    state.counters["p99_us"] = Percentile(micros, 99);
}

void BM_QueueKeepAlive_WhileHandlerBlocks(benchmark::State& state) {
    TestRelayServer server([](const Exchange& exchange) {
        return exchange.text.rfind("Sending UID: ", 0) == 0 ? Reply::Silence() : Reply::Proper();
    });
    UsePort(server.Port());
    auto thread = std::make_unique<WinsockClientThread>("127.0.0.1");
    if (!WaitFinished(*thread, thread->QueueConnect())) {
        state.SkipWithError("no connection");
        return;
    }
    // The handler now waits for a page that never comes.
    thread->QueueGetText(1, nullptr);
    std::vector<double> nanos;
    nanos.reserve(std::size_t(state.max_iterations));
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(thread->QueueKeepAlive());
        nanos.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    state.counters["p50_ns"] = Percentile(nanos, 50);
    state.counters["p99_ns"] = Percentile(nanos, 99);
    // Stops the thread without waiting for the silent server.
    thread.reset();
}

}  // namespace

BENCHMARK(BM_GetText_RoundTrip)->Iterations(1000)->UseRealTime();
BENCHMARK(BM_QueueKeepAlive_WhileHandlerBlocks)->Iterations(100000)->UseRealTime();
