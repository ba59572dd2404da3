// From a queued mouse release to its click handler (its press handled
// already), through the real mouse input thread, while the main thread draws the tree of 0, 500 and 2,000
// bordered controls without pause (the click brings its control to the
// front, which waits for the draw to let go of the draw lock), against a
// bare semaphore hand-off between two threads. Reports the latencies' p50
// and p99, the mean and p99 time of one tree draw, p99 over the mean, and
// the most draws that ended while one release waited.
// Run under a virtual X server: the benchmarks need a window's context.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "foundation/threads/Semaphore.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/GuiBenchDocument.h"
#include "gui/root/MouseInput.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "support/Percentile.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Latencies in nanoseconds, kept by the receiving thread and read once the
// sender has stopped.
class Latencies {
public:
    void Add(std::int64_t nanoseconds) {
        {
            std::lock_guard hold(lock_);
            samples_.push_back(nanoseconds);
        }
        added_.notify_all();
    }

    // Waits up to a second for `count` samples. The sender sleeps rather
    // than spins: a spinning sender takes a core from the draw it measures.
    void AwaitCount(std::size_t count) {
        std::unique_lock hold(lock_);
        added_.wait_for(hold, std::chrono::seconds(1), [&] { return samples_.size() >= count; });
    }

    // p50 and p99 in microseconds as counters; returns p99.
    double Report(benchmark::State& state) {
        std::lock_guard hold(lock_);
        if (samples_.empty()) return 0;
        const double p50 = double(Percentile(samples_, 50)) / 1e3;
        const double p99 = double(Percentile(samples_, 99)) / 1e3;
        state.counters["p50_us"] = p50;
        state.counters["p99_us"] = p99;
        state.counters["samples"] = double(samples_.size());
        return p99;
    }

private:
    std::mutex lock_;
    std::condition_variable added_;
    std::vector<std::int64_t> samples_;
};

// Sends one hand-off at a time, with a short random pause between them, so
// the receiver is always waiting when the next one comes.
template <typename Send>
void SendUntil(const std::atomic<bool>& done, Latencies& latencies, Send send) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pause(50, 500);
    std::size_t sent = 0;
    while (!done) {
        send();
        latencies.AwaitCount(++sent);
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    }
}

void BM_Latency_SemaphoreHandOff(benchmark::State& state) {
    Semaphore handOff(0);
    std::atomic<std::int64_t> stamp{0};
    std::atomic<bool> done{false};
    Latencies latencies;
    std::thread receiver([&] {
        while (!done) {
            if (handOff.Wait(5)) latencies.Add(NowNanoseconds() - stamp);
        }
    });
    std::thread sender([&] {
        SendUntil(done, latencies, [&] {
            stamp = NowNanoseconds();
            handOff.Release();
        });
    });
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    done = true;
    sender.join();
    receiver.join();
    const double p99 = latencies.Report(state);
    RecordBaseline("latency", 0, p99 > 0 ? 1.0 / p99 : 0.0);
}

// When the release was queued, and how many tree draws had ended then: a
// release that the hand-off serves in turn sees at most one more end, the
// draw it arrived in (or, arriving between draws, the one that got in first).
// With an empty tree a draw is shorter than waking the input thread, so
// several draws end during the wake-up alone.
struct ReleaseStamp {
    std::atomic<std::int64_t> nanoseconds{0};
    std::atomic<std::int64_t> drawsEnded{0};
};

// The control the clicks are for, below the grid of the others.
class ClickTarget : public Control {
public:
    ClickTarget(const ReleaseStamp& stamp, const std::atomic<std::int64_t>& drawsEnded, Latencies& latencies)
        : Control("Target", 680, 10, 100, 30), stamp_(stamp), drawsEnded_(drawsEnded), latencies_(latencies) {}

    void OnLeftClick(MouseEventArgs&) override {
        latencies_.Add(NowNanoseconds() - stamp_.nanoseconds);
        const std::int64_t waited = drawsEnded_ - stamp_.drawsEnded;
        if (waited > mostDrawsWaited) mostDrawsWaited = waited;
    }

    // The most draws that ended while one release waited for its handler.
    std::atomic<std::int64_t> mostDrawsWaited{0};

private:
    const ReleaseStamp& stamp_;
    const std::atomic<std::int64_t>& drawsEnded_;
    Latencies& latencies_;
};

void BM_Latency_InputThread(benchmark::State& state) {
    const int controls = int(state.range(0));
    NeedBenchWindow("Velkora GUI benchmark", 1920, 1080);
    GL::GuiScalePercent = 100;
    GL::GridColumns = 1;
    GL::ResizeWindow(1280, 720);
    GL::SelectViewportCell(GL::PackCell(0, 0));
    GL::ApplyCellViewport();
    GL::SetProjection2D(GL::ScaledCellWidth, GL::ScaledCellHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    auto document = MakeGuiBenchDocument(controls);
    ReleaseStamp stamp;
    std::atomic<std::int64_t> drawsEnded{0};
    Latencies latencies;
    const auto target = std::make_shared<ClickTarget>(stamp, drawsEnded, latencies);
    document->AddChild(target);
    MouseInputThread::Start();

    std::atomic<bool> done{false};
    const std::int32_t position = MouseMessage::Position(50, 690);
    std::thread sender([&] {
        SendUntil(done, latencies, [&] {
            // The press is handled first, so that the time runs from the
            // release's own enqueue to its handler, not across two messages
            // that each wait for the draw lock.
            const std::uint64_t handled = TheMouseInput().Processed();
            HeadControl::QueueMouseMessage(MouseMessage::LeftDown, MouseMessage::LeftButton, position);
            TheMouseInput().WaitForProcessed(handled + 1, 1000);
            stamp.drawsEnded = drawsEnded.load();
            stamp.nanoseconds = NowNanoseconds();
            HeadControl::QueueMouseMessage(MouseMessage::LeftUp, 0, position);
        });
    });

    // Each tree draw's time: the draw lock is held about that long, and a
    // release waits at most for the rest of the one under way.
    std::vector<double> draws;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        document->Update();
        const auto start = Clock::now();
        document->Draw();
        ++drawsEnded;
        draws.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        glFinish();
    }
    done = true;
    sender.join();
    MouseInputThread::StopAndJoin();
    SetLockedDocument(nullptr);

    const double p99 = latencies.Report(state);
    if (!draws.empty()) {
        const double drawMicroseconds = std::accumulate(draws.begin(), draws.end(), 0.0) / double(draws.size());
        state.counters["tree_draw_us"] = drawMicroseconds;
        // A busy machine stretches some draws well past the mean: the
        // slowest draws bound the slowest releases.
        state.counters["tree_draw_p99_us"] = Percentile(draws, 99);
        if (drawMicroseconds > 0) state.counters["p99_over_draw"] = p99 / drawMicroseconds;
    }
    state.counters["most_draws_waited"] = double(target->mostDrawsWaited);
    ReportAgainstBaseline(state, "latency", 0, p99 > 0 ? 1.0 / p99 : 0.0);
}

}  // namespace

BENCHMARK(BM_Latency_SemaphoreHandOff)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Latency_InputThread)->Arg(0)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
