// The desktop's frame rate while the headset draws, against the same
// desktop frame without a headset, in one run and on one scene: the
// default phantom's Chest, the desktop's 3D pass into 1280 x 720 and the
// stand-in headset at 640 x 720 per eye, a main-loop frame being the
// headset's RenderFrame followed by the desktop's pass (as the program's
// loop runs them). The head holds still in one case and turns a little
// every frame in the other. "rate_vs_off" is the desktop's frame rate with
// the headset on divided by its rate with it off. Goal: "rate_vs_off" >=
// 0.7 with the still head; the moving head's figure is reported only.
// A still head's views are drawn again every kEyeRefreshFrames-th frame
// at the most (when a second has passed), so the cases run for enough
// frames to include such refreshes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "ChestInHeadset.h"
#include "anatomy/support/GlFrameTiming.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "vr/sim/StandInControl.h"

namespace {

using vrbench::ChestInHeadset;

double offMilliseconds = 0.0;

void DesktopPass(ChestInHeadset& scene) {
    FrameBufferObject::BindDefault();
    scene.area->Render3D(scene.desktop, Camera::FindOrInsert("MainView"), nullptr);
    FrameBufferObject::BindDefault();
}

// The head at 1.6 m turned by the yaw, in degrees.
vr::HmdMatrix34_t HeadTurnedBy(double degrees) {
    const double a = degrees * 3.141592653589793 / 180.0;
    vr::HmdMatrix34_t m{};
    m.m[0][0] = float(std::cos(a));
    m.m[0][2] = float(std::sin(a));
    m.m[1][1] = 1.0f;
    m.m[2][0] = float(-std::sin(a));
    m.m[2][2] = float(std::cos(a));
    m.m[1][3] = 1.6f;
    return m;
}

void BM_DesktopFrameHeadsetOff(benchmark::State& state) {
    ChestInHeadset* scene = vrbench::OpenChestInHeadset(state);
    if (!scene) return;
    anatomybench::TimeGlFrames(state, [] { CurrentSettings.BeginFrame(); }, [&] { DesktopPass(*scene); });
    offMilliseconds = state.counters["ms"];
}

void DesktopFrameHeadsetOn(benchmark::State& state, bool moving) {
    ChestInHeadset* scene = vrbench::OpenChestInHeadset(state);
    if (!scene) return;
    vrbench::Headset headset(state, false);
    if (!headset.Ready()) return;
    double yaw = 0.0;
    vr::sim::Control().SetPose(0, HeadTurnedBy(yaw));
    const std::uint64_t viewsBefore = headset.Wrapper().ViewsDrawn;
    anatomybench::TimeGlFrames(
        state,
        [&] {
            CurrentSettings.BeginFrame();
            if (moving) vr::sim::Control().SetPose(0, HeadTurnedBy(yaw += 0.25));
        },
        [&] {
            benchmark::DoNotOptimize(headset.Wrapper().RenderFrame());
            DesktopPass(*scene);
        });
    // Two frames run besides the timed ones (TimeGlFrames' first, untimed).
    state.counters["views_per_frame"] =
        double(headset.Wrapper().ViewsDrawn - viewsBefore) / double(state.iterations() + 1);
    if (offMilliseconds > 0.0) state.counters["rate_vs_off"] = offMilliseconds / state.counters["ms"];
}

void BM_DesktopFrameHeadsetOnStillHead(benchmark::State& state) { DesktopFrameHeadsetOn(state, false); }
void BM_DesktopFrameHeadsetOnMovingHead(benchmark::State& state) { DesktopFrameHeadsetOn(state, true); }

}  // namespace

BENCHMARK(BM_DesktopFrameHeadsetOff)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(12.0);
BENCHMARK(BM_DesktopFrameHeadsetOnStillHead)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(12.0);
BENCHMARK(BM_DesktopFrameHeadsetOnMovingHead)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(12.0);
