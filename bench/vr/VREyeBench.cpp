// RenderFrame on the stand-in with an empty 3D tree, at 640 x 720 and at
// 1080 x 1200 per eye, split into its parts: waiting for poses, clearing
// the eyes, resolving them and submitting. Reported only; the scene's goal
// comes with the scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "support/BenchWindow.h"
#include "gl/window/WindowState.h"
#include "vr/runtime/VRWrapper.h"
#include "vr/sim/OpenVR.h"
#include "vr/sim/StandInControl.h"

namespace {

double Milliseconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs the steps of a frame one by one so that a clock can be read between them. The first three
// parts end with glFinish, because GL calls may only queue work and its cost would otherwise land
// in a later part. The submit part has no such wait, so it counts just the time its calls take to
// return.
void RenderFrameParts(benchmark::State& state) {
    NeedBenchWindow("VR eyes", 320, 240);
    GL::WindowWidth = 1280;
    GL::WindowHeight = 720;
    vr::sim::Control().Reset();
    // For the arguments 640 and 720 the script's last line reads "size 640 720". The same two
    // numbers size the drawing and the blit below, so they must stay in step.
    vr::sim::Control().Load("pacing immediate\ndevice 0 hmd\nsize " + std::to_string(state.range(0)) + " " +
                            std::to_string(state.range(1)) + "\n");
    SteamVRWrapper wrapper;
    if (!wrapper.SetupContext()) {
        // SkipWithError only marks the run as failed; the return is what keeps the code below from
        // using a wrapper that was not set up.
        state.SkipWithError("the stand-in did not come up");
        return;
    }
    const int width = int(state.range(0)), height = int(state.range(1));
    double wait = 0, clear = 0, resolve = 0, submit = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        wrapper.UpdateDevicePoses();
        glFinish();
        auto t1 = std::chrono::steady_clock::now();
        for (int eye = 0; eye < 2; ++eye)
            wrapper.RenderEye(eye, width, height, wrapper.HeadPose, wrapper.EyeFromHead[eye], wrapper.EyeProjection[eye],
                              wrapper.EyeTargets[eye]);
        glFinish();
        auto t2 = std::chrono::steady_clock::now();
        for (int eye = 0; eye < 2; ++eye) {
            // Both rectangles cover the whole eye, so the blit copies pixel for pixel and the
            // linear filter has nothing to scale.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, wrapper.EyeTargets[eye].RenderFramebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, wrapper.EyeTargets[eye].ResolveFramebuffer);
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glFinish();
        auto t3 = std::chrono::steady_clock::now();
        for (int eye = 0; eye < 2; ++eye) {
            // OpenVR takes an OpenGL texture as its integer name carried in the pointer field. The
            // value is a widened name, not an address to dereference.
            const vr::Texture_t texture{reinterpret_cast<void*>(std::uintptr_t(wrapper.EyeTargets[eye].ResolveTexture)),
                                        vr::TextureType_OpenGL, vr::ColorSpace_Gamma};
            vr::VRCompositor()->Submit(vr::EVREye(eye), &texture);
        }
        vr::VRCompositor()->PostPresentHandoff();
        auto t4 = std::chrono::steady_clock::now();
        wait += Milliseconds(t1 - t0);
        clear += Milliseconds(t2 - t1);
        resolve += Milliseconds(t3 - t2);
        submit += Milliseconds(t4 - t3);
    }
    // The sums cover all iterations, so 300 ms of waiting over 600 iterations is reported as 0.5
    // ms.
    const double n = double(state.iterations());
    state.counters["wait_ms"] = wait / n;
    state.counters["clear_ms"] = clear / n;
    state.counters["resolve_ms"] = resolve / n;
    state.counters["submit_ms"] = submit / n;
    wrapper.Shutdown();
    vr::sim::Control().Reset();
}

// The whole frame as the main loop calls it.
void RenderFrameWhole(benchmark::State& state) {
    NeedBenchWindow("VR eyes", 320, 240);
    GL::WindowWidth = 1280;
    GL::WindowHeight = 720;
    vr::sim::Control().Reset();
    vr::sim::Control().Load("pacing immediate\ndevice 0 hmd\nsize " + std::to_string(state.range(0)) + " " +
                            std::to_string(state.range(1)) + "\n");
    SteamVRWrapper wrapper;
    if (!wrapper.SetupContext()) {
        state.SkipWithError("the stand-in did not come up");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(wrapper.RenderFrame());
        // Waiting inside the loop charges a frame's GPU work to its own iteration.
        glFinish();
    }
    wrapper.Shutdown();
    vr::sim::Control().Reset();
}

}  // namespace

// The arguments are width and height per eye. Real time is used because waiting on the GPU may
// take little CPU time.
BENCHMARK(RenderFrameParts)->Args({640, 720})->Args({1080, 1200})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RenderFrameWhole)->Args({640, 720})->Args({1080, 1200})->Unit(benchmark::kMillisecond)->UseRealTime();
