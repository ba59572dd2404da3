// The slice pass of the default phantom's Chest (its 60 structures shown) at
// 1280 x 800: ElementGroup::DrawHighlighted with the default cross-section
// draws, the first frame (every member drawn and queried, the view cache
// cleared before each) and the cached frame (the visible list only), against
// the same meshes drawn once as plain solid triangles into the same
// framebuffer. Goal: each at most 3 times the plain draw ("x_plain"). The
// default phantom is written on demand:
//   python3 tools/phantom/phantom.py --profile default --out build/phantom/default
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "anatomy/support/ArchiveStructures.h"
#include "anatomy/support/GlFrameTiming.h"
#include "gl/meshes/MeshArrays.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/window/WindowState.h"
#include "support/BenchWindow.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementDrawState.h"
#include "volume/elements/ElementGroup.h"

namespace {

constexpr int Width = 1280;
constexpr int Height = 800;
const std::string Archive = std::string(VELKORA_BENCH_DEFAULT_PHANTOM_DIR) + "/Viewer/Data/Y2.zip.tiny";

// The chest's meshes as structures in one group, the view framebuffer and a
// slice through the middle of the chest (350 x 350 x 300 mm), made once.
struct ChestScene {
    std::unique_ptr<ElementGroup> group;
    std::vector<Element*> elements;
    std::shared_ptr<FrameBufferObject> view;
};

// Never destroyed: its framebuffer and meshes would be released after the
// window's context at exit.
ChestScene* Scene(benchmark::State& state) {
    static ChestScene* scene = nullptr;
    if (scene) return scene;
    if (!std::filesystem::exists(Archive)) {
        state.SkipWithError(("no default phantom at " + Archive).c_str());
        return nullptr;
    }
    NeedBenchWindow("Cross sections", Width, Height);
    GL::WindowWidth = Width;
    GL::WindowHeight = Height;
    if (!ShaderManager::LoadShaders()) {
        state.SkipWithError("the shader catalogue did not build");
        return nullptr;
    }
    Element::MakeCrossSectionShaders();
    Element::CreateElementFBO();
    scene = new ChestScene();
    scene->group = std::make_unique<ElementGroup>(String("Anatomical Structures"), false, 5004664);
    anatomybench::ShowArchiveStructures(String(Archive), [&](Element* element) {
        ElementGroup::AddElement(scene->group.get(), element, false);
        scene->elements.push_back(element);
    });
    scene->view = FrameBufferObject::Get("CrossSectionBenchView", 2, Width, Height).lock();
    glViewport(0, 0, Width, Height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 350.0 * Width / Height, 0.0, 350.0, -1000.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ElementDrawState slice;
    slice.planePosition = {175.0, 175.0, 150.0, 1.0};
    Element::SetDrawState(slice);
    // Every mesh uploaded before timing starts.
    Element::LockMeshes();
    for (Element* element : scene->elements) element->GetSecondaryObject()->UploadBuffers();
    Element::UnlockMeshes();
    return scene;
}

void ClearView(const ChestScene& scene) {
    scene.view->Bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    scene.view->SelectBuffer(1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 1.0f);
    FrameBufferObject::BindDefault();
}

double plainMilliseconds = 0.0;

// Times one frame to its end on the GPU; the clear before it is not timed,
// nor a first frame that lets the driver build its programs.
template <class Frame>
void TimeFrames(benchmark::State& state, const ChestScene& scene, Frame frame) {
    anatomybench::TimeGlFrames(state, [&scene] { ClearView(scene); }, frame);
    state.counters["structures"] = double(scene.elements.size());
}

void BM_PlainSolidTriangles(benchmark::State& state) {
    ChestScene* scene = Scene(state);
    if (!scene) return;
    TimeFrames(state, *scene, [&] {
        scene->view->Bind();
        scene->view->SelectBuffer(1, 0, 1.0f);
        GL::BeginMeshArrays();
        for (Element* element : scene->elements) element->GetSecondaryObject()->DrawSolid(element->GetColor());
        GL::EndMeshArrays();
        FrameBufferObject::BindDefault();
    });
    plainMilliseconds = state.counters["ms"];
}

void ReportAgainstPlain(benchmark::State& state) {
    if (plainMilliseconds > 0.0) state.counters["x_plain"] = state.counters["ms"] / plainMilliseconds;
}

void BM_SlicePassFirstFrame(benchmark::State& state) {
    ChestScene* scene = Scene(state);
    if (!scene) return;
    TimeFrames(state, *scene, [&] {
        scene->group->ClearSecondMap();
        ElementGroup::DrawHighlighted(scene->group.get(), scene->view);
    });
    ReportAgainstPlain(state);
}

void BM_SlicePassCachedFrame(benchmark::State& state) {
    ChestScene* scene = Scene(state);
    if (!scene) return;
    ElementGroup::DrawHighlighted(scene->group.get(), scene->view);
    TimeFrames(state, *scene, [&] { ElementGroup::DrawHighlighted(scene->group.get(), scene->view); });
    state.counters["visible"] =
        double(scene->group->GetViewRecord(std::int32_t(scene->view->id)).visible.size());
    ReportAgainstPlain(state);
}

}  // namespace

BENCHMARK(BM_PlainSolidTriangles)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SlicePassFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SlicePassCachedFrame)->Unit(benchmark::kMillisecond)->UseManualTime();
