// The controller tools' costs.
// - Pointer step: one controller event with the touchpad touched, over a
//   body area of 60 sphere structures along and beside the ray, against
//   its peer: a bare BodyArea::PickElement on the same segment. Reports
//   "vs_baseline" (goal: at least 1 / 1.2, the tool's overhead at most 20 %).
// - Pointer task: 1,000 input passes with the touchpad touched in one frame;
//   reports "tasks_per_drain", the "Controller Pointer" tasks waiting at the
//   drain (goal: 1).
// - Model loading: the frame in which a controller's model arrives with the
//   stand-in answering "loading" 20 times, in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/meshes/ComplexObject.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "vr/input/Interaction3D.h"
#include "vr/input/VRSwitches.h"
#include "vr/runtime/VRInputThread.h"
#include "vr/scene/Controller3D.h"
#include "vr/scene/RenderModel.h"
#include "vr/scene/VRDocument.h"
#include "vr/sim/StandInControl.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace {

constexpr std::uint32_t kRight = 2;
constexpr std::uint64_t kPad = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Touchpad);

class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

struct ToolScene {
    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<BodyArea> area;
    std::shared_ptr<Controller3D> right;
};

// The stand-in with two hands, a body area of spheres along the right
// hand's ray (and more beside it), the hands' controls made.
ToolScene& Scene() {
    static ToolScene scene = [] {
        NeedBenchWindow("VR tool bench", 64, 64);
        vr::sim::Control().Load(
            "pacing immediate\ndevice 0 hmd\ndevice 1 controller left\ndevice 2 controller right model bench-model\n"
            "fault model bench-model loading 20\n"
            "pose 0 1 -0.2 0 0 0 0 0\npose 0 2 0.2 0 0 0 0 0\n");
        vr::EVRInitError error;
        vr::VR_Init(&error, vr::VRApplication_Scene);
        ToolScene made;
        made.synk = std::make_shared<SceneSynk>();
        made.area = BodyArea::Make();
        made.synk->ReplaceScene(made.area, nullptr);
        TheDataSynk.Set(made.synk);
        for (int i = 0; i < 60; ++i) {
            Element* element = made.area->GetAnatomicalStructures().FindOrCreateElement(
                String("Bench structure ") + std::to_string(i).c_str());
            const double x = i % 3 == 0 ? 0.2 : 0.2 + 3.0 * (i % 7) + 2.0;
            Element::AttachObject(element, ComplexObject::MakeSphere(glm::dvec3(x, 0.5 * (i % 5), -5.0 - 4.0 * i), 1.0f, 24, 24),
                                  Element::KindReference);
        }
        VRDocument::GetInstance()->EnsureDeviceControl(1);
        VRDocument::GetInstance()->EnsureDeviceControl(kRight);
        made.right = VRDocument::GetInstance()->GetDeviceControl(kRight);
        return made;
    }();
    return scene;
}

void BarePick(benchmark::State& state) {
    ToolScene& scene = Scene();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        glm::dvec4 hit(0.0);
        benchmark::DoNotOptimize(
            scene.area->PickElement(glm::dvec3(0.2, 0.0, 0.0), glm::dvec3(0.2, 0.0, -1000.0), hit));
    }
    RecordBaseline("pointer step", 1, timer.Finish(1));
}

void PointerStep(benchmark::State& state) {
    ToolScene& scene = Scene();
    ShowPointers = false;
    vr::VREvent_t event{};
    event.trackedDeviceIndex = kRight;
    vr::VRControllerState001_t buttons{};
    buttons.ulButtonTouched = kPad;
    vr::TrackedDevicePose_t pose{};
    pose.mDeviceToAbsoluteTracking.m[0][0] = pose.mDeviceToAbsoluteTracking.m[1][1] =
        pose.mDeviceToAbsoluteTracking.m[2][2] = 1.0f;
    pose.mDeviceToAbsoluteTracking.m[0][3] = 0.2f;
    pose.bPoseIsValid = pose.bDeviceIsConnected = true;
    pose.eTrackingResult = vr::TrackingResult_Running_OK;
    ThroughputTimer timer(state);
    for (auto _ : state) benchmark::DoNotOptimize(scene.right->HandleControllerEvent(event, pose, buttons));
    ReportAgainstBaseline(state, "pointer step", 1, timer.Finish(1));
}

void PointerTaskPerFrame(benchmark::State& state) {
    Scene();
    ShowPointers = true;
    vr::sim::Control().SetButtons(kRight, 0, kPad);
    const VRInputTargets targets{nullptr, [](std::uint32_t device) { VRDocument::GetInstance()->EnsureDeviceControl(device); }};
    double waiting = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < 1000; ++pass) RunVRInputPass(*Interaction3D::GetInstance(), targets);
        const auto names = RenderTaskQueue::WaitingNames();
        waiting = double(std::count(names.begin(), names.end(), String("Controller Pointer")));
        RenderTaskQueue::RunAll();
    }
    state.counters["tasks_per_drain"] = waiting;
    vr::sim::Control().SetButtons(kRight, 0, 0);
    ShowPointers = false;
}

// A frame asks at most 20 times: the model of a name answered "loading"
// 20 times arrives in the second frame.
void ModelArrivalFrame(benchmark::State& state) {
    ToolScene& scene = Scene();
    double milliseconds = 0;
    int frames = 0;
    for (auto _ : state) {
        while (!scene.right->HasRenderModel() && frames < 10) {
            const auto start = std::chrono::steady_clock::now();
            scene.right->Draw(glm::mat4(1.0f));
            milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            ++frames;
        }
    }
    state.counters["arrival_frame_ms"] = milliseconds;
    state.counters["frames"] = frames;
}

}  // namespace

// Long runs: the two differ by a few per cent on a machine others share.
BENCHMARK(BarePick)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(PointerStep)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(PointerTaskPerFrame)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ModelArrivalFrame)->Unit(benchmark::kMillisecond)->Iterations(1);
