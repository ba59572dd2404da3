// The radial menu's costs.
// - Open menu: a stereo frame (both eyes at 1080 x 1200 on the stand-in)
//   of the 3D root holding the VR document's windows and two controllers,
//   with the built-in menu open at the top level on the right controller
//   (5 icons, the title, a description shown), against the same frame with
//   the menu closed, in the same run. Reports "open_vs_closed" (goal: at
//   most 1.15).
// - Reload contention: the drawing's access to a controller's list (taking
//   it and walking the items of the current level) while another thread
//   reloads the three menu files without pause, against no reloading.
//   Reports "p99_vs_idle", the ratio of the 99th percentiles (goal: at
//   most 2).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/time/Clock.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/WindowState.h"
#include "support/BenchWindow.h"
#include "vr/menus/BuiltInVRMenu.h"
#include "vr/menus/VRMenuConfig.h"
#include "vr/menus/VRMenus.h"
#include "vr/runtime/VRWrapper.h"
#include "vr/scene/Controller3D.h"
#include "vr/scene/VRDocument.h"
#include "vr/sim/StandInControl.h"

namespace {

constexpr std::uint32_t kRight = 2;

class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

double Milliseconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The built-in menu written as a menu file.
std::string BuiltInMenuFile() {
    auto quoted = [](const std::string& text) {
        std::string out = "\"";
        for (const char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            if (c == '\n') {
                out += "\\n";
                continue;
            }
            out += c;
        }
        return out + "\"";
    };
    std::string text = "{";
    bool first = true;
    for (const VRMenuItem& item : BuiltInVRMenu()) {
        text += std::string(first ? "" : ",") + "\"MenuItem\":{\"ParentID\":" + std::to_string(item.ParentID) +
                ",\"ActionID\":" + std::to_string(item.ActionID) + ",\"Position\":" + std::to_string(item.Position) +
                ",\"ActionName\":" + quoted(item.ActionName) + ",\"IconID\":" + std::to_string(item.IconID) +
                ",\"Name\":" + quoted(item.Name) + ",\"Description\":" + quoted(item.Description) + "}";
        first = false;
    }
    return text + "}";
}

// One stereo frame per iteration; the menu open or closed by the argument.
// Both variants run in the same process; the ratio is reported on the open one.
double closedFrameMs = 0;

void StereoFrameWithMenu(benchmark::State& state) {
    const bool open = state.range(0) != 0;
    NeedBenchWindow("VR menu", 320, 240);
    GL::WindowWidth = 1280;
    GL::WindowHeight = 720;
    vr::sim::Control().Reset();
    vr::sim::Control().Load("pacing immediate\ndevice 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                            "size 1080 1200\npose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 -0.3 -0.5 0 0 0\n"
                            "pose 0 2 0.1 -0.2 -0.4 0 0 0\n");
    SteamVRWrapper wrapper;
    if (!wrapper.SetupContext()) {
        state.SkipWithError("the stand-in did not come up");
        return;
    }
    static const auto synk = std::make_shared<SceneSynk>();
    static const auto area = BodyArea::Make();
    synk->ReplaceScene(area, nullptr);
    TheDataSynk.Set(synk);
    TextureManager::Instance().LoadAllResources();
    const std::shared_ptr<VRDocument> document = VRDocument::GetInstance();
    if (!document->MainWindow) document->Initialize();
    ResetVRMenuLists();
    document->EnsureDeviceControl(1);
    document->EnsureDeviceControl(kRight);
    const std::shared_ptr<Controller3D> right = document->GetDeviceControl(kRight);
    right->MenuOpen = open;
    right->CurrentMenu = -1;
    // The top level's first item hovered long enough for its description.
    right->HoveredAction = 4;
    right->HoverTime = std::int32_t(MonotonicMilliseconds()) - 1000;
    // The first frames build the programs, fonts and icon handles.
    for (int warmUp = 0; warmUp < 3; ++warmUp) {
        wrapper.UpdateDevicePoses();
        for (int eye = 0; eye < 2; ++eye)
            wrapper.RenderEye(eye, 1080, 1200, wrapper.HeadPose, wrapper.EyeFromHead[eye], wrapper.EyeProjection[eye],
                              wrapper.EyeTargets[eye]);
        glFinish();
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        wrapper.UpdateDevicePoses();
        for (int eye = 0; eye < 2; ++eye)
            wrapper.RenderEye(eye, 1080, 1200, wrapper.HeadPose, wrapper.EyeFromHead[eye], wrapper.EyeProjection[eye],
                              wrapper.EyeTargets[eye]);
        glFinish();
        total += Milliseconds(std::chrono::steady_clock::now() - start);
    }
    const double mean = total / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["frame_ms"] = mean;
    if (!open) closedFrameMs = mean;
    if (open && closedFrameMs > 0) state.counters["open_vs_closed"] = mean / closedFrameMs;
    right->MenuOpen = false;
    wrapper.Shutdown();
    vr::sim::Control().Reset();
}

// The drawing's read of a list: the pointer, then the current level's items.
std::int64_t ReadOnce() {
    const auto start = std::chrono::steady_clock::now();
    const std::shared_ptr<const VRMenu> menu = GetVRMenuList(VRMenuRole::Right);
    int named = 0;
    for (const VRMenuItem& item : *menu) named += item.ParentID == -1 && !item.Name.empty() ? 1 : 0;
    benchmark::DoNotOptimize(named);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

double P99(std::vector<std::int64_t>& samples) {
    std::sort(samples.begin(), samples.end());
    return double(samples[samples.size() * 99 / 100]);
}

void ReloadContention(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vr-menu-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = BuiltInMenuFile();
    for (const char* name : {"VR_DefaultMenu.cfg", "VR_LeftMenu.cfg", "VR_RightMenu.cfg"})
        std::ofstream(folder / name) << file;
    // The reads go on while the loader reloads the files this many times;
    // as many reads without it make the idle side.
    constexpr int kReloads = 200;
    double ratio = 0;
    for (auto _ : state) {
        std::vector<std::int64_t> idle, contended;
        std::atomic<bool> stop{false};
        std::atomic<int> reloads{0};
        std::thread loader([&] {
            while (!stop) {
                LoadVRMenus(String(folder.string()));
                ++reloads;
            }
        });
        while (reloads < kReloads) contended.push_back(ReadOnce());
        stop = true;
        loader.join();
        idle.reserve(contended.size());
        while (idle.size() < contended.size()) idle.push_back(ReadOnce());
        ratio = P99(contended) / std::max(1.0, P99(idle));
        state.counters["idle_p99_ns"] = P99(idle);
        state.counters["reloading_p99_ns"] = P99(contended);
        state.counters["reloads"] = reloads.load();
    }
    state.counters["p99_vs_idle"] = ratio;
    std::filesystem::remove_all(folder);
    ResetVRMenuLists();
}

}  // namespace

BENCHMARK(StereoFrameWithMenu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReloadContention)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
