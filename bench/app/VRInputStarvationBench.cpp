// The GUI frame (1280 x 720, 500 controls, as in GuiFrameBench) with the VR
// input thread polling the headset stand-in beside it, against the same
// frame without the thread, the whole process pinned to two CPUs: the
// thread must not starve the main loop on a two-core machine. Reports
// "vs_without_input_thread", frames per second with the thread over frames
// per second without it (goal: at least 1 / 1.15).
#include <benchmark/benchmark.h>

#include <sched.h>

#include <dirent.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "app/GuiFrame.h"
#include "gui/GuiBenchDocument.h"
#include "support/BaselineRatio.h"
#include "vr/BenchStandIn.h"
#include "vr/runtime/VRInputThread.h"
#include "vr/runtime/VRWrapper.h"
#include "vr/sim/OpenVR.h"
#include "vr/sim/StandInControl.h"

namespace {

using namespace guiframe;

constexpr int kWidth = 1280;
constexpr int kControls = 500;

// Every thread of the process (the renderer's own among them) on the first
// two CPUs it may use; threads started later inherit the calling thread's
// set. Gives the sets back on destruction.
class PinnedToTwoCpus {
public:
    PinnedToTwoCpus() {
        sched_getaffinity(0, sizeof(before_), &before_);
        CPU_ZERO(&two_);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &two_);
                ++taken;
            }
        ApplyToAllThreads(two_);
    }
    ~PinnedToTwoCpus() { ApplyToAllThreads(before_); }
    PinnedToTwoCpus(const PinnedToTwoCpus&) = delete;
    PinnedToTwoCpus& operator=(const PinnedToTwoCpus&) = delete;

private:
    static void ApplyToAllThreads(const cpu_set_t& set) {
        DIR* tasks = opendir("/proc/self/task");
        if (!tasks) return;
        while (const dirent* entry = readdir(tasks)) {
            const pid_t thread = pid_t(std::atoi(entry->d_name));
            if (thread > 0) sched_setaffinity(thread, sizeof(set), &set);
        }
        closedir(tasks);
    }

    cpu_set_t before_{};
    cpu_set_t two_{};
};

// Frames per second of the GUI frame, the process pinned, with or without
// the input thread.
void MeasureFrames(benchmark::State& state, bool withInputThread) {
    UseSize(kWidth, HeightFor(kWidth));
    auto document = MakeGuiBenchDocument<GLDocument>(kControls);
    for (int i = 0; i < kWarmUpFrames; ++i) GuiFrame(*document);
    if (!StartBenchStandIn()) {
        state.SkipWithError("the stand-in did not come up");
        return;
    }
    const PinnedToTwoCpus pinned;
    SteamVRWrapper wrapper;
    std::thread input;
    if (withInputThread) input = StartVRInputThread(wrapper);
    ThroughputTimer timer(state);
    for (auto _ : state) GuiFrame(*document);
    const double framesPerSecond = timer.Finish(1);
    wrapper.Running = false;
    if (input.joinable()) input.join();
    vr::VR_Shutdown();
    vr::sim::Control().Reset();
    if (withInputThread) ReportAgainstBaseline(state, "pinned frame", kWidth, framesPerSecond, "vs_without_input_thread");
    else RecordBaseline("pinned frame", kWidth, framesPerSecond);
    glDisable(GL_SCISSOR_TEST);
    SetLockedDocument(nullptr);
}

void BM_PinnedFrame_WithoutInputThread(benchmark::State& state) { MeasureFrames(state, false); }
void BM_PinnedFrame_WithInputThread(benchmark::State& state) { MeasureFrames(state, true); }

}  // namespace

BENCHMARK(BM_PinnedFrame_WithoutInputThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PinnedFrame_WithInputThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
