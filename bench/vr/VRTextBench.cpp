// The headset's pages and tree against the desktop's, in the same run.
// - Page layout: the markup and layout of a search results page for "a"
//   (every structure a link; 400 structures of the Chest's kind of names)
//   on the text window's page, laid out as a draw lays out a new text, against
//   the desktop's TextControl building the rows of the same page. Reports
//   "vs_baseline" (goal: at least 1 / 1.5).
// - Tree rebuild: Hierarchy3D::Rebuild of the default phantom's Chest,
//   every node expanded, against the desktop's HierarchyControl building
//   its rows for the same expansion. Reports "vs_baseline" (goal: at least
//   1 / 1.5) and "rows".
// The draw of the laid-out page is measured first and reported beside the
// layout ("draw_ms").
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anatomy/reference/Hierarchies.h"
#include "anatomy/reference/HierarchyNode.h"
#include "foundation/files/File.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/textures/TextureManager.h"
#include "gui/fonts/Font.h"
#include "gui/fonts/FontLibrary.h"
#include "gui/root/PageTextOrigin.h"
#include "info/hierarchy/HierarchyControl.h"
#include "info/hierarchy/NodeFlags.h"
#include "info/hypertext/TextControl.h"
#include "info/search/SearchMatching.h"
#include "support/BaselineRatio.h"
#include "support/BenchFont.h"
#include "volume/elements/Element.h"
#include "vr/controls/Control3D.h"
#include "vr/panels/BlockLabel3D.h"
#include "vr/panels/Hierarchy3D.h"
#include "vr/panels/Hierarchy3DAtoms.h"
#include "vr/panels/HierarchyWindow3D.h"
#include "vr/panels/TextWindow3D.h"

namespace {

const std::string Phantom = VELKORA_BENCH_DEFAULT_PHANTOM_DIR;

void NeedWindowAndFont() { NeedBenchFont("VR text bench"); }

// The full search's page for "a" over structures whose names all hold an "a".
const String& SearchPageForA() {
    static const String page = [] {
        const char* const stems[] = {"Left atrium", "Aorta", "Pulmonary artery", "Lateral rib", "Scapula",
                                     "Azygos vein", "Thoracic vertebra", "Mammary gland"};
        FullSearchMatches matches;
        for (int i = 0; i < 400; ++i) {
            Element* element =
                Element::CreateCustom(String(stems[i % 8]) + " " + std::to_string(i).c_str());
            (i % 8 < 2 ? matches.absolute : i % 8 < 5 ? matches.close : matches.partial).push_back(element);
        }
        SortMatches(matches);
        return ResultsPage("a", matches);
    }();
    return page;
}

void DesktopPageRows(benchmark::State& state) {
    NeedWindowAndFont();
    const String& page = SearchPageForA();
    auto control = std::make_shared<TextControl>("TextControl", 0, 0, 640, 470);
    ThroughputTimer timer(state);
    for (auto _ : state) control->BuildFromText(page, PageTextOrigin::Program);
    RecordBaseline("page layout", 1, timer.Finish(1));
    state.counters["rows"] = double(control->CopyChildren().size());
}

// The text window's page with the search page set.
std::shared_ptr<BlockLabel3D> VRPage() {
    static std::shared_ptr<TextWindow3D> window;
    if (!window) {
        window = Control3D::Make<TextWindow3D>(nullptr, glm::mat4(1.0f));
        window->Size = glm::vec2(1.5f, 1.75f);
        window->Build();
    }
    return window->GetPage();
}

// The page's draw alone, laid out already: what showing the page costs
// beside its layout ("draw_ms").
double g_drawMilliseconds = 0.0;

void VRPageDrawOnly(benchmark::State& state) {
    NeedWindowAndFont();
    const std::shared_ptr<BlockLabel3D> label = VRPage();
    label->SetText(SearchPageForA());
    label->Draw(glm::mat4(1.0f));
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) label->Draw(glm::mat4(1.0f));
    glFinish();
    g_drawMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                         double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["blocks"] = double(label->GetBlocks().size());
}

void VRPageLayout(benchmark::State& state) {
    NeedWindowAndFont();
    const String& page = SearchPageForA();
    const std::shared_ptr<BlockLabel3D> label = VRPage();
    glFinish();
    ThroughputTimer timer(state);
    for (auto _ : state) label->LayoutBlocks(page);
    ReportAgainstBaseline(state, "page layout", 1, timer.Finish(1));
    // What showing it costs on top, reported beside: the draw of the
    // laid-out page.
    state.counters["draw_ms"] = g_drawMilliseconds;
    state.counters["blocks"] = double(label->GetBlocks().size());
}

// The phantom's hierarchy, every node expanded; null (the benchmark
// skipped) without the phantom.
struct ChestTree {
    HierarchyState forest;
    std::int32_t chestId = 0;
    HierarchyNode* chest = nullptr;
};

void ExpandAll(HierarchyNode* node) {
    SetNodeExpanded(node, true);
    for (HierarchyNode* child : node->children)
        if (child) ExpandAll(child);
}

ChestTree* OpenChestTree(benchmark::State& state) {
    static ChestTree* tree = [] {
        const std::filesystem::path data = std::filesystem::path(Phantom) / "Viewer" / "Data";
        if (!std::filesystem::exists(data / "Hierarchies.ykd")) return static_cast<ChestTree*>(nullptr);
        // Kept for the process: the rows and atoms point into its nodes.
        auto* made = new ChestTree();
        const String saved = WorkingDirectory;
        WorkingDirectory = String(Phantom);
        const std::vector<std::int32_t> ids = HierarchyWindow3D::ReadHierarchyIds();
        LoadHierarchies(made->forest);
        WorkingDirectory = saved;
        HierarchyNode* root = GetHierarchyRoot(made->forest);
        if (!root || ids.size() < 3) return static_cast<ChestTree*>(nullptr);
        made->chestId = ids[2];
        made->chest = root->Find(made->chestId);
        if (!made->chest) return static_cast<ChestTree*>(nullptr);
        std::lock_guard hold(NodeExpansionLock());
        ExpandAll(made->chest);
        return made;
    }();
    if (!tree) state.SkipWithError(("no Chest hierarchy in the phantom at " + Phantom).c_str());
    return tree;
}

void DesktopTreeRows(benchmark::State& state) {
    NeedWindowAndFont();
    ChestTree* tree = OpenChestTree(state);
    if (!tree) return;
    auto control = std::make_shared<HierarchyControl>("InfoList", 400, 600);
    control->SetCurrentRoot(tree->chest);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        control->Rebuild();
        RenderTaskQueue::RunAll();
    }
    RecordBaseline("tree rebuild", 1, timer.Finish(1));
    state.counters["rows"] = double(control->GetRows().size());
}

void VRTreeRebuild(benchmark::State& state) {
    NeedWindowAndFont();
    ChestTree* tree = OpenChestTree(state);
    if (!tree) return;
    for (int picture : {hierarchypictures::kArrowDown, hierarchypictures::kArrowRight, hierarchypictures::kTicked,
                        hierarchypictures::kEmpty})
        static_cast<void>(TextureManager::Instance().LoadResource(picture));
    auto vrTree = Control3D::Make<Hierarchy3D>(nullptr, glm::mat4(1.0f), &tree->forest);
    vrTree->Size = glm::vec2(1.35f, 1.65f);
    vrTree->TextFont = FontLibrary::Instance()->GetFont("Liberation Sans", 32, 6);
    vrTree->SetHierarchy(tree->chestId);
    ThroughputTimer timer(state);
    for (auto _ : state) vrTree->Rebuild();
    ReportAgainstBaseline(state, "tree rebuild", 1, timer.Finish(1));
    state.counters["atoms"] = double(vrTree->GetAtoms().size());
}

}  // namespace

// Baselines first: each ratio needs its peer's throughput.
BENCHMARK(DesktopPageRows)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(VRPageDrawOnly)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(VRPageLayout)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(DesktopTreeRows)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(VRTreeRebuild)->Unit(benchmark::kMillisecond)->MinTime(2);
