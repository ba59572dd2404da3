// The default phantom's Chest in the headset: RenderFrame on the stand-in
// with both eyes at 640 x 720, the volume frame over the floor and dome,
// no windows. Its peer in the same run is the desktop's 3D pass of the same
// scene: BodyArea::Render3D with "MainView" into one 1280 x 720 framebuffer
// (the same pixel count), the same structures, scan and draw settings.
// Goal: "x_desktop" <= 2.2. A second benchmark builds the headset's overlap
// report for 500 entries under 20 headings (reported in ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ChestInHeadset.h"
#include "anatomy/reference/DiagnosticInformation.h"
#include "anatomy/support/GlFrameTiming.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "volume/elements/Element.h"
#include "vr/scene/OverlapReport.h"

namespace {

using vrbench::ChestInHeadset;

double desktopMilliseconds = 0.0;

void BM_DesktopRender3D(benchmark::State& state) {
    ChestInHeadset* scene = vrbench::OpenChestInHeadset(state);
    if (!scene) return;
    anatomybench::TimeGlFrames(state, [] { CurrentSettings.BeginFrame(); }, [&] {
        FrameBufferObject::BindDefault();
        scene->area->Render3D(scene->desktop, Camera::FindOrInsert("MainView"), nullptr);
        FrameBufferObject::BindDefault();
    });
    state.counters["structures"] = scene->structures;
    desktopMilliseconds = state.counters["ms"];
}

void BM_StereoFrame(benchmark::State& state) {
    ChestInHeadset* scene = vrbench::OpenChestInHeadset(state);
    if (!scene) return;
    vrbench::Headset headset(state, false);
    if (!headset.Ready()) return;
    anatomybench::TimeGlFrames(state, [] { CurrentSettings.BeginFrame(); },
                               [&] { benchmark::DoNotOptimize(headset.Wrapper().RenderFrame()); });
    state.counters["structures"] = scene->structures;
    if (desktopMilliseconds > 0.0) state.counters["x_desktop"] = state.counters["ms"] / desktopMilliseconds;
}

// 500 entries under 20 headings, every heading with a title and every
// entry with its own structure.
void BM_OverlapReportBuild(benchmark::State& state) {
    constexpr int Headings = 20;
    constexpr int Entries = 500;
    ReportHeadingTable headings;
    for (int id = 1; id <= Headings; ++id) {
        DiagnosticEntry heading;
        heading.id = id * 10;
        heading.title = String("Heading ") + String(std::to_string(id));
        heading.order = Headings - id;
        headings.emplace(heading.id, heading);
    }
    ReplaceReportTables({}, std::move(headings), {});
    std::vector<OverlapInfo> overlaps;
    overlaps.reserve(Entries);
    for (int i = 0; i < Entries; ++i) {
        OverlapInfo item;
        item.sides = i % 3 + 1;
        item.element = Element::CreateCustom(String("Structure ") + String(std::to_string(i)));
        StructurePhrase phrase;
        phrase.headingId = (i % Headings + 1) * 10;
        phrase.phrase = String("structure ") + String(std::to_string(i));
        phrase.excluded = false;
        item.phrase = phrase;
        overlaps.push_back(item);
    }
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        OverlapReport report = BuildOverlapReport(overlaps);
        benchmark::DoNotOptimize(report.text);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms"] = total / double(state.iterations());
    ReplaceReportTables({}, {}, {});
}

}  // namespace

BENCHMARK(BM_DesktopRender3D)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_StereoFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_OverlapReportBuild)->Unit(benchmark::kMillisecond);
