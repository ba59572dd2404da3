// "Gradient" (central differences) on a CT of 512 x 512 x 300 voxels, run as
// the filter form runs it (its own thread, the kernel and the read-back in
// slabs of a frame's budget on the main thread), while the main thread
// draws frames as the program's loop does: the render tasks drained, the
// window cleared and swapped. Reports the longest gap between two frames,
// which is to stay under half a second on a quiet machine, beside the
// run's whole time (the baseline: what one frame would have waited with
// the whole run on the main thread). The result is taken out of the set
// after each run.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "anatomy/scene/DataSynk.h"
#include "filters/library/FilterLibrary.h"
#include "filters/registry/FilterInterface.h"
#include "filters/registry/FilterTask.h"
#include "filters/support/KernelVolumes.h"
#include "FilterBenchSupport.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "support/BenchFont.h"
#include "support/BenchWindow.h"
#include "volume/set/VolumeTexture.h"

namespace {

constexpr glm::ivec3 CtSize{512, 512, 300};

// A body of soft tissue in air with a brighter ball in it and a little
// noise of the grid, values 0 to 1.
float CtValue(int x, int y, int z) {
    const glm::vec3 p(float(x) - 256.0f, float(y) - 256.0f, float(z) - 150.0f);
    const float body = glm::length(glm::vec2(p.x / 1.2f, p.y)) < 200.0f ? 0.45f : 0.0f;
    const float ball = glm::length(p - glm::vec3(60.0f, 0.0f, 0.0f)) < 40.0f ? 0.4f : 0.0f;
    return body + ball + 0.01f * float((x * 7 + y * 3 + z) % 5);
}

void BM_GradientFrameGapOnCt(benchmark::State& state) {
    platform::GLWindow* window = NeedBenchWindow("Velkora filter benchmark", 64, 64);
    // As in the program, large results get their storage on the OpenGL worker.
    NeedGLWorker(*window);
    // The run's progress form measures its text.
    NeedBenchFont("Velkora filter benchmark");
    RegisterLibraryFilters();
    auto synk = std::make_shared<DataSynk>();
    TheDataSynk.Set(synk);
    const std::shared_ptr<VolumeTexture> scans = synk->GetVolumeTexture();
    const BasicVolumeTexture::Pointer ct = kerneltest::ScalarVolume("Bench CT", CtSize, CtValue);
    scans->AddVolume(ct);
    RenderTaskQueue::RunAll();
    const FilterInterface* gradient = FilterInterface::Find("Gradient");
    if (!gradient) {
        state.SkipWithError("no Gradient filter");
        return;
    }
    const ParameterMap parameters{{"Input", "Bench CT"}, {"Method", "Central Differences"}};
    double longestGap = 0.0, wholeRun = 0.0;
    int frames = 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        if (!FilterTask::Start(*gradient, parameters)) {
            state.SkipWithError("the run did not start");
            return;
        }
        auto last = Clock::now();
        double longest = 0.0;
        frames = 0;
        while (FilterTask::IsRunning() || RenderTaskQueue::WaitingCount() > 0) {
            RenderTaskQueue::RunAll();
            glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            window->SwapBuffers();
            const auto now = Clock::now();
            longest = std::max(longest, std::chrono::duration<double>(now - last).count());
            last = now;
            ++frames;
        }
        wholeRun = std::chrono::duration<double>(Clock::now() - start).count();
        longestGap = std::max(longestGap, longest);
        state.PauseTiming();
        for (const auto& volume : scans->GetVolumes())
            if (volume && volume.get() != ct.get()) scans->RemoveVolume(volume);
        RenderTaskQueue::RunAll();
        state.ResumeTiming();
    }
    state.counters["longest_gap_s"] = longestGap;
    state.counters["whole_run_s"] = wholeRun;
    state.counters["frames"] = frames;
    state.SetLabel(filterbench::Label() + (longestGap < 0.5 ? ", gap under 0.5 s" : ", gap OVER 0.5 s"));
    std::printf("Gradient on 512x512x300: longest gap between frames %.3f s over a run of %.2f s (%d frames)\n",
                longestGap, wholeRun, frames);
    scans->RemoveVolume(ct);
    RenderTaskQueue::RunAll();
    TheDataSynk.Set(nullptr);
}

}  // namespace

BENCHMARK(BM_GradientFrameGapOnCt)->Unit(benchmark::kSecond)->Iterations(1);
