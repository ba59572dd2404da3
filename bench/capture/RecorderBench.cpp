// The recorder's cost to the main loop. A pass while nothing is recorded
// must cost no more than reading the clock: Recorder::CaptureFrame when idle
// against one steady_clock::now(), goal at most twice its time
// ("vs_baseline" >= 0.5, our passes per second over the clock's reads).
//
// Reported, not gated: main-loop passes per second at 1280 x 720 (the
// window cleared, the recorder's pass, a finish of the GL work) with the
// recorder idle and recording every pass.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "capture/recorder/Recorder.h"
#include "foundation/files/File.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

void BM_SteadyClockRead(benchmark::State& state) {
    ThroughputTimer timer(state);
    for (auto _ : state) benchmark::DoNotOptimize(std::chrono::steady_clock::now());
    RecordBaseline("idle pass", 0, timer.Finish(1));
}
BENCHMARK(BM_SteadyClockRead);

void BM_CaptureFrameWhileIdle(benchmark::State& state) {
    if (!NeedBenchWindow("recorder bench", kWidth, kHeight)->MakeRenderContextCurrent()) {
        state.SkipWithError("no render context");
        return;
    }
    Recorder recorder;
    // The first pass builds the warp program.
    recorder.CaptureFrame();
    ThroughputTimer timer(state);
    for (auto _ : state) recorder.CaptureFrame();
    ReportAgainstBaseline(state, "idle pass", 0, timer.Finish(1));
}
BENCHMARK(BM_CaptureFrameWhileIdle);

// state.range(0): 1 recording, 0 idle.
void BM_MainLoopPasses(benchmark::State& state) {
    if (!NeedBenchWindow("recorder bench", kWidth, kHeight)->MakeRenderContextCurrent()) {
        state.SkipWithError("no render context");
        return;
    }
    // Each reading of the clock is a nominal frame and a bit later, so every
    // recording pass captures and encodes.
    Recorder recorder([ticks = std::int64_t(0)]() mutable { return ticks += 340000; });
    const bool recording = state.range(0) == 1;
    WorkingDirectory = VELKORA_BENCH_WORK_DIR;
    if (recording) recorder.StartRecording(WorkingDirectory + "\\Scratch\\Recorder_Bench.mp4", {kWidth, kHeight}, {0}, false);
    int pass = 0;
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(float(pass % 256) / 255.0f, 0.3f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        recorder.CaptureFrame();
        glFinish();
        ++pass;
    }
    recorder.FinishRecording();
    state.counters["passes_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (recording) state.counters["frames"] = double(recorder.FrameCount());
}
BENCHMARK(BM_MainLoopPasses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
