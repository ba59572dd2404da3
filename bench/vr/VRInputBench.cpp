// One VR input pass over 64 stand-in devices with 300 empty handlers (50
// raw, 50 pose, 150 controller, 50 state), against its peer: a loop that
// reads the same 64 states and calls the same 300 callables directly. The
// pass reports "vs_baseline", its passes per second over the peer's
// (goal: at least 1 / 1.5).
#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "support/BaselineRatio.h"
#include "vr/input/Interaction3D.h"
#include "vr/input/VRSwitches.h"
#include "vr/runtime/VRInputThread.h"
#include "vr/sim/OpenVR.h"
#include "vr/sim/StandInControl.h"

namespace {

// Both benchmarks build their callables from these counts, so changing one changes the load on
// both sides alike.
constexpr int kRaw = 50, kPose = 50, kController = 150, kState = 50;

// The headset, 31 controllers and 32 trackers, all tracked, nothing pressed.
void StartStandIn() {
    // The initialiser of a local static runs once per process. Google Benchmark may call a
    // benchmark function several times while it settles the iteration count, and both benchmarks
    // come through here, yet the script is loaded and VR started just once.
    static const bool started = [] {
        std::string script = "pacing immediate\ndevice 0 hmd\n";
        // Index 0 is the headset from the line above, 1 to 31 become controllers and 32 to 63
        // trackers. The peer's loops rely on these same ranges.
        for (int device = 1; device < 64; ++device)
            script += "device " + std::to_string(device) + (device < 32 ? " controller\n" : " tracker\n");
        vr::sim::Control().Load(script);
        vr::EVRInitError error;
        vr::VR_Init(&error, vr::VRApplication_Scene);
        ControllersEnabled = true;
        TrackerTracking = true;
        GazeTracking = true;
        return true;
    }();
    static_cast<void>(started);
}

// One set of callables for either side. Their bodies only return false, so what is timed is the
// reading and dispatching, not any handler's work.
struct Handlers {
    std::vector<Interaction3D::RawHandler> raw;
    std::vector<Interaction3D::PoseHandler> pose;
    std::vector<Interaction3D::ControllerHandler> controller;
    std::vector<Interaction3D::StateHandler> state;
    Handlers() {
        for (int i = 0; i < kRaw; ++i) raw.emplace_back([](const vr::VREvent_t&, const vr::TrackedDevicePose_t&) { return false; });
        for (int i = 0; i < kPose; ++i) pose.emplace_back([](std::uint32_t, const vr::TrackedDevicePose_t&) { return false; });
        for (int i = 0; i < kController; ++i)
            controller.emplace_back(
                [](const vr::VREvent_t&, const vr::TrackedDevicePose_t&, const vr::VRControllerState001_t&) { return false; });
        for (int i = 0; i < kState; ++i)
            state.emplace_back([](const vr::TrackedDevicePose_t*, const vr::VRControllerState001_t*) { return false; });
    }
};

void DirectPeer(benchmark::State& state) {
    StartStandIn();
    const Handlers handlers;
    std::array<vr::TrackedDevicePose_t, 64> poses{};
    std::array<vr::VRControllerState001_t, 64> states{};
    ThroughputTimer timer(state);
    for (auto _ : state) {
        vr::IVRSystem* system = vr::VRSystem();
        // Fills both arrays by device index before any handler runs, since the state handlers
        // receive the whole arrays and the later loops pick single entries out of them.
        for (std::uint32_t device = 0; device < 64; ++device)
            system->GetControllerStateWithPose(vr::TrackingUniverseSeated, device, &states[device], sizeof(states[device]),
                                               &poses[device]);
        bool consumed = false;
        // The compound "or" does not short-circuit, so all 50 state handlers are called whatever
        // an earlier one returned.
        for (const auto& handler : handlers.state) consumed |= handler(poses.data(), states.data());
        benchmark::DoNotOptimize(consumed);
        // The same calls the pass makes: pose handlers per tracker,
        // controller handlers per controller, raw handlers for the gaze.
        vr::VREvent_t event{};
        // 32 trackers with 50 handlers make 1,600 calls. With 31 times 150 controller calls, 50
        // raw and 50 state calls, one iteration makes 6,350.
        for (std::uint32_t device = 32; device < 64; ++device)
            for (const auto& handler : handlers.pose) benchmark::DoNotOptimize(handler(device, poses[device]));
        for (std::uint32_t device = 1; device < 32; ++device) {
            // One event is reused, with only its device index changed; its other fields stay zero.
            event.trackedDeviceIndex = device;
            for (const auto& handler : handlers.controller)
                benchmark::DoNotOptimize(handler(event, poses[device], states[device]));
        }
        event.trackedDeviceIndex = 0;
        for (const auto& handler : handlers.raw) benchmark::DoNotOptimize(handler(event, poses[0]));
    }
    // The name and the 64 must match those InputPass reports with, as they tie the two results
    // together.
    RecordBaseline("input pass", 64, timer.Finish(1));
}

void InputPass(benchmark::State& state) {
    StartStandIn();
    const Handlers handlers;
    Interaction3D registry;
    for (const auto& handler : handlers.raw) registry.AddRawHandler(0, handler);
    for (const auto& handler : handlers.pose) registry.AddPoseHandler(0, handler);
    for (const auto& handler : handlers.controller) registry.AddControllerHandler(0, handler);
    for (const auto& handler : handlers.state) registry.AddStateHandler(0, handler);
    // The pass needs somewhere to send its results. These stubs do nothing and the first returns
    // false, so no panel tree adds to the measured time.
    const VRInputTargets targets{[](std::uint32_t, const glm::vec4&, const glm::vec4&) { return false; },
                                 [](std::uint32_t) {}};
    ThroughputTimer timer(state);
    for (auto _ : state) benchmark::DoNotOptimize(RunVRInputPass(registry, targets));
    ReportAgainstBaseline(state, "input pass", 64, timer.Finish(1));
}

}  // namespace

// Benchmarks run in the order they are registered, so the peer has to stay first for its baseline
// to exist when the pass reports.
BENCHMARK(DirectPeer)->Unit(benchmark::kMicrosecond);
BENCHMARK(InputPass)->Unit(benchmark::kMicrosecond);
