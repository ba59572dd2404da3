// A drag across a slice with the deform tool armed: ten picks reach the tool
// each frame, and the frame then runs the render tasks they posted. The
// picks post one pass between them (a waiting pass stands for the later
// picks), so a frame costs one pass whatever the pointer's rate. Reports the
// passes run a frame and the frame time, on the default phantom's chest.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <filesystem>
#include <memory>
#include <string>

#include "anatomy/reference/BodyAreaDefinitions.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/files/File.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/controls/Control.h"
#include "gui/controls/TreeState.h"
#include "support/BenchWindow.h"
#include "tools/deform/DisplacementForm.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"

namespace {

constexpr std::int32_t Chest = 2;
const std::string Phantom = VELKORA_BENCH_DEFAULT_PHANTOM_DIR;
constexpr int PicksPerFrame = 10;

class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

struct DragScene {
    std::shared_ptr<Control> document;
    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<DisplacementForm> form;
};

// Made once and never destroyed: its GL objects would be released after
// the window's context at exit.
DragScene* Scene(benchmark::State& state) {
    static DragScene* scene = nullptr;
    if (scene) return scene;
    if (!std::filesystem::exists(Phantom + "/Viewer/Data")) {
        state.SkipWithError(("no default phantom at " + Phantom).c_str());
        return nullptr;
    }
    NeedBenchWindow("Deform drag", 64, 64);
    const String saved = WorkingDirectory;
    WorkingDirectory = String(Phantom);
    LoadBodyAreaDefinitions();
    WorkingDirectory = saved;
    scene = new DragScene();
    scene->document = std::make_shared<Control>("Doc", 0, 0, 1280, 800);
    SetLockedDocument(scene->document);
    scene->synk = std::make_shared<SceneSynk>();
    auto area = BodyArea::Make();
    area->SetupFromDefinition(Chest);
    scene->synk->ReplaceScene(area, std::make_shared<VolumeTexture>());
    TheDataSynk.Set(scene->synk);
    scene->form = std::make_shared<DisplacementForm>("DisplacementForm", 0, 0, 400, 100);
    scene->document->AddChild(scene->form);
    scene->form->Show(true);
    RenderTaskQueue::RunAll();
    if (!scene->form->GetDeformVolume()) {
        state.SkipWithError("no deform grid");
        return nullptr;
    }
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.DisplacementAmplitude = 1.0f;
        s.DisplacementSlopeEdge = 0.03125f;
    });
    return scene;
}

void BM_DeformDragFrame(benchmark::State& state) {
    DragScene* scene = Scene(state);
    if (!scene) return;
    const std::shared_ptr<BodyArea> area = scene->synk->GetBodyArea();
    const glm::ivec3 size = scene->form->GetDeformVolume()->dimensions;
    std::int64_t passes = 0, step = 0;
    for (auto _ : state) {
        for (int pick = 0; pick < PicksPerFrame; ++pick, ++step) {
            MouseEventArgs e;
            e.type = MouseEventType::LeftDrag;
            e.leftButton = true;
            const glm::dvec4 at(double(step % size.x), size.y / 2.0, size.z / 2.0, 1.0);
            scene->form->OnPickLocation(e, area->TemplateToWorld(at));
        }
        for (const String& name : RenderTaskQueue::WaitingNames())
            if (name == "DisplacementForm::PerformDeform") ++passes;
        RenderTaskQueue::RunAll();
    }
    state.counters["passes_per_frame"] = double(passes) / double(state.iterations());
    state.counters["voxels"] = double(size.x) * size.y * size.z;
}

}  // namespace

BENCHMARK(BM_DeformDragFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
