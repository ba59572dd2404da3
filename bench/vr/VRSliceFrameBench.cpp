// The headset's slice frame: its slice pass for the default phantom's Chest
// at 1433 x 1433 (a 1.4 m panel), against BodyArea::RenderSliceToTarget
// called directly at the same size on the same click, in the same run.
// Goal: "x_direct" <= 1.2. A second benchmark draws whole stereo frames and
// counts the slice passes: one a frame, the right eye reuses the picture.
// The default phantom is written on demand:
//   python3 tools/phantom/phantom.py --profile default --out build/phantom/default
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "anatomy/reference/BodyAreaDefinitions.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "ChestInHeadset.h"
#include "anatomy/support/ChestArea.h"
#include "anatomy/support/GlFrameTiming.h"
#include "foundation/files/File.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/WindowState.h"
#include "support/BenchWindow.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"
#include "vr/controls/Control3D.h"
#include "vr/scene/BodyAreaFrame3D.h"

namespace {

constexpr int Side = 1433;
const std::string Phantom = VELKORA_BENCH_DEFAULT_PHANTOM_DIR;

using vrbench::SceneSynk;

struct SliceScene {
    BodyArea::Pointer area;
    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<VolumeTexture> scans;
    std::shared_ptr<BodyAreaFrame3D> frame;
    std::shared_ptr<FrameBufferObject> direct;
};

// Made once and never destroyed: its GL objects would be released after
// the window's context at exit.
SliceScene* Scene(benchmark::State& state) {
    static SliceScene* scene = nullptr;
    if (scene) return scene;
    std::optional<anatomybench::ChestArea> chest = anatomybench::OpenChestArea(state, Phantom, "Slice frame", 256, 256);
    if (!chest) return nullptr;
    scene = new SliceScene();
    scene->area = chest->area;
    scene->scans = chest->scans;
    scene->synk = std::make_shared<SceneSynk>();
    scene->synk->ReplaceScene(scene->area, scene->synk->GetVolumeTexture());
    TheDataSynk.Set(scene->synk);
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.Enabled2D = true;
        s.Enabled3D = false;
    });
    scene->area->SetClickPosition(glm::dvec4(0.0, 0.0, 0.0, 1.0));
    scene->area->UpdateCentreOffset();
    scene->frame = Control3D::Make<BodyAreaFrame3D>(nullptr, glm::mat4(1.0f));
    scene->frame->Size = glm::vec2(1.4f, 1.4f);
    scene->frame->SetFrameBufferName("BodyAreaAxial");
    scene->direct = FrameBufferObject::Get("VRSliceBenchDirect", 2, Side, Side).lock();
    return scene;
}

void EyePass(const SliceScene& scene, int eye) {
    GL::SelectViewportCell(GL::PackCell(eye, 0));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    scene.frame->DrawContent(glm::mat4(1.0f));
    GL::SelectViewportCell(0);
}

double directMilliseconds = 0.0;

void BM_RenderSliceToTargetDirect(benchmark::State& state) {
    SliceScene* scene = Scene(state);
    if (!scene) return;
    anatomybench::TimeGlFrames(state, [] { CurrentSettings.BeginFrame(); }, [&] {
        scene->direct->Bind();
        scene->direct->SelectBuffer(1, GL_COLOR_BUFFER_BIT, 1.0f);
        FrameBufferObject::BindDefault();
        scene->area->RenderSliceToTarget(scene->direct, BodyArea::GetClickPosition(), glm::dmat4(1.0), nullptr, true);
        FrameBufferObject::BindDefault();
    });
    directMilliseconds = state.counters["ms"];
}

void BM_SliceFramePass(benchmark::State& state) {
    SliceScene* scene = Scene(state);
    if (!scene) return;
    anatomybench::TimeGlFrames(state, [] { CurrentSettings.BeginFrame(); }, [&] { EyePass(*scene, 0); });
    if (directMilliseconds > 0.0) state.counters["x_direct"] = state.counters["ms"] / directMilliseconds;
}

void BM_SliceFrameStereoFrame(benchmark::State& state) {
    SliceScene* scene = Scene(state);
    if (!scene) return;
    const int before = scene->frame->SlicePassCount();
    std::int64_t frames = 0;
    anatomybench::TimeGlFrames(state, [] { CurrentSettings.BeginFrame(); }, [&] {
        EyePass(*scene, 0);
        EyePass(*scene, 1);
        ++frames;
    });
    state.counters["slice_passes_per_frame"] =
        double(scene->frame->SlicePassCount() - before) / double(frames > 0 ? frames : 1);
}

}  // namespace

BENCHMARK(BM_RenderSliceToTargetDirect)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_SliceFramePass)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_SliceFrameStereoFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
