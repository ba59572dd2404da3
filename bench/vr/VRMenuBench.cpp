// The radial menu's costs.
// - Open menu: a stereo frame of the Chest in the headset (both eyes at
//   640 x 720 on the stand-in, the volume frame over the floor and dome, no
//   windows, both controllers shown) with the built-in menu open at the top
//   level on the right controller (5 icons, the title, a description
//   shown), against the same frame with the menu closed, in the same run.
//   Reports "open_vs_closed" (goal: at most 1.15).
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

#include "ChestInHeadset.h"
#include "anatomy/support/GlFrameTiming.h"
#include "foundation/time/Clock.h"
#include "gl/textures/TextureManager.h"
#include "vr/menus/BuiltInVRMenu.h"
#include "vr/menus/VRMenuConfig.h"
#include "vr/menus/VRMenus.h"
#include "vr/scene/Controller3D.h"
#include "vr/scene/VRDocument.h"

namespace {

constexpr std::uint32_t kLeft = 1;
constexpr std::uint32_t kRight = 2;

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
    if (!vrbench::OpenChestInHeadset(state)) return;
    vrbench::Headset headset(state, true);
    if (!headset.Ready()) return;
    TextureManager::Instance().LoadAllResources();
    ResetVRMenuLists();
    const std::shared_ptr<VRDocument> document = VRDocument::GetInstance();
    document->EnsureDeviceControl(kLeft);
    document->EnsureDeviceControl(kRight);
    const std::shared_ptr<Controller3D> right = document->GetDeviceControl(kRight);
    right->MenuOpen = open;
    right->CurrentMenu = -1;
    // The top level's first item hovered long enough for its description.
    right->HoveredAction = 4;
    right->HoverTime = std::int32_t(MonotonicMilliseconds()) - 1000;
    anatomybench::TimeGlFrames(state, [] { CurrentSettings.BeginFrame(); },
                               [&] { benchmark::DoNotOptimize(headset.Wrapper().RenderFrame()); });
    const double mean = state.counters["ms"];
    if (!open) closedFrameMs = mean;
    if (open && closedFrameMs > 0) state.counters["open_vs_closed"] = mean / closedFrameMs;
    right->MenuOpen = false;
    // The stereo frame benchmark draws the scene without the hands: their
    // controls go once the input thread that makes them has ended.
    headset.End();
    document->ForgetDeviceControls();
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

BENCHMARK(StereoFrameWithMenu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(ReloadContention)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
