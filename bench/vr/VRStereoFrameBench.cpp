// The default phantom's Chest in the headset: RenderFrame on the stand-in
// with both eyes at 640 x 720, the volume frame over the floor and dome,
// no windows. Its peer in the same run is the desktop's 3D pass of the same
// scene: BodyArea::Render3D with "MainView" into one 1280 x 720 framebuffer
// (the same pixel count), the same structures, scan and draw settings.
// Goal: "x_desktop" <= 2.2. A second benchmark builds the headset's overlap
// report for 500 entries under 20 headings (reported in ms).
// The default phantom is written on demand:
//   python3 tools/phantom/phantom.py --profile default --out build/phantom/default
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anatomy/reference/DiagnosticInformation.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/support/ChestArea.h"
#include "anatomy/support/GlFrameTiming.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/GLState.h"
#include "volume/elements/Element.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/set/VolumeTexture.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/runtime/VRWrapper.h"
#include "vr/scene/OverlapReport.h"
#include "vr/scene/VRDocument.h"
#include "vr/scene/VolumeFrame3D.h"
#include "vr/sim/OpenVR.h"
#include "vr/sim/StandInControl.h"

namespace {

constexpr int EyeWidth = 640;
constexpr int EyeHeight = 720;
constexpr int DesktopWidth = 1280;
constexpr int DesktopHeight = 720;
const std::string Phantom = VELKORA_BENCH_DEFAULT_PHANTOM_DIR;

class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

struct StereoScene {
    BodyArea::Pointer area;
    std::shared_ptr<VolumeTexture> scans;
    std::shared_ptr<VolumeDepthPeel> rayCaster;
    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<FrameBufferObject> desktop;
    std::unique_ptr<SteamVRWrapper> wrapper;
    int structures = 0;
};

// Made once and never destroyed: its GL objects would be released after
// the window's context at exit.
StereoScene* Scene(benchmark::State& state) {
    static StereoScene* scene = nullptr;
    if (scene) return scene;
    std::shared_ptr<VolumeDepthPeel> rayCaster;
    std::optional<anatomybench::ChestArea> chest = anatomybench::OpenChestArea(
        state, Phantom, "VR stereo frame", DesktopWidth, DesktopHeight, [&](anatomybench::ChestArea& opened) {
            rayCaster = std::make_shared<VolumeDepthPeel>();
            opened.area->SetRayCaster(rayCaster);
        });
    if (!chest) return nullptr;
    vr::sim::Control().Reset();
    if (!vr::sim::Control().Load("pacing immediate\ndevice 0 hmd\nsize " + std::to_string(EyeWidth) + " " +
                                 std::to_string(EyeHeight) + "\n")) {
        state.SkipWithError("the stand-in script was refused");
        return nullptr;
    }
    auto wrapper = std::make_unique<SteamVRWrapper>();
    if (!wrapper->SetupContext()) {
        state.SkipWithError("the stand-in did not come up");
        return nullptr;
    }
    scene = new StereoScene();
    scene->area = chest->area;
    scene->scans = chest->scans;
    scene->rayCaster = rayCaster;
    scene->structures = chest->structures;
    scene->wrapper = std::move(wrapper);
    scene->synk = std::make_shared<SceneSynk>();
    scene->synk->ReplaceScene(scene->area, scene->scans);
    TheDataSynk.Set(scene->synk);
    std::shared_ptr<Camera>& mainView = Camera::FindOrInsert("MainView");
    if (!mainView) mainView = std::make_shared<Camera>();
    mainView->Reset();
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.Enabled2D = false;
        s.Enabled3D = true;
    });
    scene->area->SetClickPosition(glm::dvec4(0.0, 0.0, 0.0, 1.0));
    VolumeDepthPeel::SetScene({scene->scans, glm::dvec3(0.0)});
    // The headset's tree: the root's floor and dome and the volume frame,
    // no windows.
    const std::shared_ptr<VRDocument> document = VRDocument::GetInstance();
    if (!document->VolumeFrame) document->VolumeFrame = document->BuildVolumeFrame();
    scene->desktop = FrameBufferObject::Get("VRStereoBenchDesktop", 1, DesktopWidth, DesktopHeight).lock();
    return scene;
}

double desktopMilliseconds = 0.0;

void BM_DesktopRender3D(benchmark::State& state) {
    StereoScene* scene = Scene(state);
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
    StereoScene* scene = Scene(state);
    if (!scene) return;
    anatomybench::TimeGlFrames(state, [] { CurrentSettings.BeginFrame(); },
                               [&] { benchmark::DoNotOptimize(scene->wrapper->RenderFrame()); });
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
