// One whole body-area frame of the default phantom's Chest at 1280 x 800
// (the update, the 2D pass with its labels, the 3D pass through the ray
// caster with 60 structures shown as solids, and both composites over the
// window) against the ray caster alone (VolumeDepthPeel::Render without a
// mesh callback) on the same scan, camera and framebuffer size, in the same
// run. Goal: the anatomy at most doubles the frame ("x_ray_caster" <= 2.0).
// The chest's DICOM series is read with DCMTK into one float volume (the
// viewer's own series loading sits in the import area, above anatomy). The
// default phantom is written on demand:
//   python3 tools/phantom/phantom.py --profile default --out build/phantom/default
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anatomy/reference/BodyAreaDefinitions.h"
#include "anatomy/support/ChestArea.h"
#include "anatomy/support/GlFrameTiming.h"
#include "anatomy/scene/BodyArea.h"
#include "foundation/files/File.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/WindowState.h"
#include "support/BenchWindow.h"
#include "volume/elements/Element.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/set/VolumeTexture.h"

namespace {

constexpr int Width = 1280;
constexpr int Height = 800;
const std::string Phantom = VELKORA_BENCH_DEFAULT_PHANTOM_DIR;

struct ChestScene {
    BodyArea::Pointer area;
    std::shared_ptr<VolumeTexture> scans;
    std::shared_ptr<VolumeDepthPeel> rayCaster;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<FrameBufferObject> alone;
    int structures = 0;
};

// Made once and never destroyed: its GL objects would be released after
// the window's context at exit.
ChestScene* Scene(benchmark::State& state) {
    static ChestScene* scene = nullptr;
    if (scene) return scene;
    std::shared_ptr<VolumeDepthPeel> rayCaster;
    std::optional<anatomybench::ChestArea> chest =
        anatomybench::OpenChestArea(state, Phantom, "Body-area frame", Width, Height, [&](anatomybench::ChestArea& opened) {
            rayCaster = std::make_shared<VolumeDepthPeel>();
            opened.area->SetRayCaster(rayCaster);
        });
    if (!chest) return nullptr;
    scene = new ChestScene();
    scene->area = chest->area;
    scene->scans = chest->scans;
    scene->rayCaster = rayCaster;
    scene->structures = chest->structures;

    std::shared_ptr<Camera>& camera = Camera::FindOrInsert("MainView");
    if (!camera) camera = std::make_shared<Camera>();
    camera->Reset();
    scene->camera = camera;
    // Both passes on; the camera 1.5 extents from the chest's centre, scaled
    // into the program's depth range, looking a little from the side.
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.Enabled2D = true;
        s.Enabled3D = true;
        s.ViewScale = glm::scale(glm::dmat4(1.0), glm::dvec3(0.01));
        s.Translate3D = glm::dvec3(0.0, 0.0, 850.0);
        s.Rotate3D = glm::dvec3(20.0, 70.0, 0.0);
    });
    scene->area->SetClickPosition(glm::dvec4(0.0, 0.0, 0.0, 1.0));
    VolumeDepthPeel::SetScene({scene->scans, glm::dvec3(0.0)});
    scene->alone = FrameBufferObject::Get("BodyAreaBenchRayCaster", 1, Width, Height).lock();
    return scene;
}

// Times each frame to its end on the GPU, after an untimed first frame that
// lets the driver build its programs and the caches fill.
template <class Frame>
void TimeFrames(benchmark::State& state, const ChestScene& scene, Frame frame) {
    anatomybench::TimeGlFrames(state, [] {}, frame);
    state.counters["structures"] = scene.structures;
}

double rayCasterMilliseconds = 0.0;

// The ray caster alone, as the 3D pass sets it up: the perspective, the
// camera with the centring the pass writes, the same scene matrix.
void BM_RayCasterAlone(benchmark::State& state) {
    ChestScene* scene = Scene(state);
    if (!scene) return;
    TimeFrames(state, *scene, [&] {
        CurrentSettings.BeginFrame();
        const glm::dmat4 origin = scene->area->GetCentringTranslation();
        CurrentSettings.AdjustFrame([&](CurrentDrawSettings& s) {
            s.Origin = origin;
            s.LocalView = glm::dmat4(1.0);
        });
        glViewport(0, 0, Width, Height);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        GL::SetPerspective(Width, Height, 60.0f, 0.00625f, 10.24f);
        scene->camera->Apply();
        scene->rayCaster->Render(scene->alone->id, Width, Height, scene->camera,
                                 scene->area->GetInnerSceneMatrix(false) * scene->area->GetViewMatrix(), {});
        FrameBufferObject::BindDefault();
    });
    rayCasterMilliseconds = state.counters["ms"];
}

// Argument 0: the whole frame; 1: the 2D pass alone; 2: the 3D pass alone;
// 3: the 3D pass with every structure hidden (to see where the time goes:
// the chest's 610,000 triangles are drawn once into the peel's fragment
// lists, and the four layers picked from those).
void BM_BodyAreaFrame(benchmark::State& state) {
    ChestScene* scene = Scene(state);
    if (!scene) return;
    const int passes = int(state.range(0));
    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        s.Enabled2D = passes != 2 && passes != 3;
        s.Enabled3D = passes != 1;
    });
    std::vector<Element*> hidden;
    if (passes == 3) {
        for (const auto& [parent, list] : scene->area->GetAnatomicalStructures().GetElements()) {
            for (Element* element : list) {
                Element::SetVisible(element, {.left = false, .right = false});
                hidden.push_back(element);
            }
        }
    }
    TimeFrames(state, *scene, [&] {
        CurrentSettings.BeginFrame();
        FrameBufferObject::BindDefault();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        scene->area->Update();
        scene->area->Render();
    });
    for (Element* element : hidden) Element::SetVisible(element, {.left = true, .right = true});
    if (rayCasterMilliseconds > 0.0) state.counters["x_ray_caster"] = state.counters["ms"] / rayCasterMilliseconds;
}

}  // namespace

BENCHMARK(BM_RayCasterAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_BodyAreaFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
