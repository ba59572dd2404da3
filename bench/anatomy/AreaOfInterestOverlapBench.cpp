// Which of the bench phantom's 2,000 structures one area of interest
// touches: BodyArea::CheckAreaOfInterestIntersections with a slab drawn
// across the middle of the area (box test first, then the mesh tests on
// the overlap pool), against VTK's vtkCollisionDetectionFilter in
// first-contact mode run serially over the same pairs (the slab with each
// structure that has a phrase), in the same run. Goal on 8 cores:
// vs_baseline >= 4. The filter builds its search trees at every run; run
// only over the pairs whose boxes meet, it gives the second ratio,
// vs_boxed_baseline. Also reported: the pool's threads, the pairs and how
// many the box test settled. The bench phantom is written on demand:
//   python3 tools/phantom/phantom.py --profile bench --out build/phantom/bench
#include <benchmark/benchmark.h>

#include <vtkBoundingBox.h>
#include <vtkCollisionDetectionFilter.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "anatomy/reference/BodyAreaDefinitions.h"
#include "anatomy/reference/DiagnosticInformation.h"
#include "anatomy/reference/ElementManager.h"
#include "anatomy/scene/BodyArea.h"
#include "foundation/files/File.h"
#include "gui/widgets/ProgressIndicator.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "volume/elements/Element.h"
#include "volume/elements/StructureReportTables.h"

namespace {

const std::string PhantomDir = VELKORA_BENCH_PHANTOM_DIR;
const std::string Task = "area of interest overlaps";
const std::string BoxedTask = "area of interest overlaps, boxed pairs";

// The bench body area (number 1, 400 mm each way) with its structures, the
// catalogue and the report tables, made once. Never destroyed: its GL
// objects would outlive the window at exit.
BodyArea* Scene(benchmark::State& state) {
    static BodyArea* scene = nullptr;
    if (scene) return scene;
    if (!std::filesystem::exists(PhantomDir + "/Viewer/Data/Y1.zip.tiny")) {
        state.SkipWithError(("no bench phantom in " + PhantomDir).c_str());
        return nullptr;
    }
    NeedBenchWindow("Overlaps", 64, 64);
    WorkingDirectory = PhantomDir;
    ElementManager::Initialize();
    LoadBodyAreaDefinitions();
    DiagnosticInformationOnce once;
    LoadDiagnosticInformation(once);
    scene = (new BodyArea::Pointer(BodyArea::Make()))->get();
    scene->SetupFromDefinition(1);
    return scene;
}

// The structures loaded afresh: another benchmark of this program may have
// released every element's meshes.
bool LoadStructures(benchmark::State& state, BodyArea& area) {
    area.GetAnatomicalStructures().ClearElements();
    ProgressIndicator progress;
    if (ElementManager::LoadBodyAreaElements(&area.GetAnatomicalStructures(), progress,
                                             String(PhantomDir + "/Viewer/Data/Y1.zip.tiny")))
        return true;
    state.SkipWithError("the bench archive did not load");
    return false;
}

// One slab across the middle of the body area, 300 mm square on the slice
// z = 200: drawn as the 2D view draws it, finished as an area.
void DrawSlab(BodyArea& area) {
    area.ClearAreasOfInterest();
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{50, 50}, {350, 50}, {350, 350}, {50, 350}})
        area.AddAreaOfInterestPoint(glm::vec3(x, y, 200.0f));
    area.FinishAreaOfInterest(glm::dvec4(0.0, 0.0, 1.0, 0.0));
}

// The structures the overlap query tests in full: those with a phrase.
std::vector<Element*> PhrasedStructures(BodyArea& area) {
    std::vector<Element*> structures;
    for (const auto& [parent, members] : area.GetAnatomicalStructures().GetElements())
        for (Element* member : members)
            if (member->GetWorkingObject() && FindStructurePhrase(member->GetUid())) structures.push_back(member);
    return structures;
}

// The filter over every pair (boxedOnly false), or only over the pairs
// whose bounding boxes meet, as if it had the box test too. Throughput is
// counted in all pairs either way, so the ratios compare times.
void SerialVtkCollisionFilter(benchmark::State& state, bool boxedOnly) {
    BodyArea* area = Scene(state);
    if (!area || !LoadStructures(state, *area)) return;
    DrawSlab(*area);
    const std::vector<Element*> areas = area->GetAreasOfInterest().GetElements();
    if (areas.empty()) return state.SkipWithError("the slab made no area");
    const ComplexObject::Pointer region = areas[0]->GetObject();
    vtkPolyData* slab = region->GetMesh();
    const std::vector<Element*> all = PhrasedStructures(*area);
    std::vector<Element*> structures;
    for (Element* structure : all)
        if (!boxedOnly || region->GetBounds().Intersects(structure->GetWorkingObject()->GetBounds()))
            structures.push_back(structure);
    auto identity = vtkSmartPointer<vtkMatrix4x4>::New();
    std::int64_t touched = 0;
    ThroughputTimer timer(state);
    for (auto _ : state) {
        touched = 0;
        for (Element* structure : structures) {
            auto collide = vtkSmartPointer<vtkCollisionDetectionFilter>::New();
            collide->SetInputData(0, structure->GetWorkingObject()->GetMesh());
            collide->SetInputData(1, slab);
            collide->SetMatrix(0, identity);
            collide->SetMatrix(1, identity);
            collide->SetCollisionModeToFirstContact();
            collide->Update();
            touched += collide->GetNumberOfContacts() > 0 ? 1 : 0;
        }
    }
    RecordBaseline(boxedOnly ? BoxedTask : Task, 0, timer.Finish(std::int64_t(all.size())));
    state.counters["pairs"] = double(structures.size());
    state.counters["touched"] = double(touched);
}

void BM_SerialVtkCollisionFilter(benchmark::State& state) { SerialVtkCollisionFilter(state, false); }
void BM_SerialVtkCollisionFilterBoxedPairs(benchmark::State& state) { SerialVtkCollisionFilter(state, true); }

void BM_CheckAreaOfInterestIntersections(benchmark::State& state) {
    BodyArea* area = Scene(state);
    if (!area || !LoadStructures(state, *area)) return;
    const std::int64_t pairs = std::int64_t(PhrasedStructures(*area).size());
    std::size_t answers = 0;
    ThroughputTimer timer(state);
    for (auto _ : state) {
        // A fresh area each time: an area keeps its answers after its first query.
        timer.Untimed([&] { DrawSlab(*area); });
        ProgressIndicator progress;
        area->CheckAreaOfInterestIntersections(progress, [&](std::vector<OverlapInfo>& r) { answers = r.size(); });
    }
    const double throughput = timer.Finish(pairs);
    ReportAgainstBaseline(state, Task, 0, throughput);
    ReportAgainstBaseline(state, BoxedTask, 0, throughput, "vs_boxed_baseline");
    // What one run of the pool does with the same slab, counted outside the timing.
    DrawSlab(*area);
    ProgressIndicator progress;
    std::vector<OverlapInfo> out;
    const ElementGroup::OverlapRun run = ElementGroup::ComputeOverlaps(
        &area->GetAnatomicalStructures(), progress, area->GetAreasOfInterest().GetElements()[0]->GetObject(),
        area->GetMidlinePlane(), out);
    state.counters["threads"] = double(run.threads);
    state.counters["processors"] = double(std::thread::hardware_concurrency());
    state.counters["pairs"] = double(run.jobs);
    state.counters["box_skipped"] = double(run.skippedByBox);
    state.counters["answers"] = double(answers);
}

}  // namespace

BENCHMARK(BM_SerialVtkCollisionFilter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SerialVtkCollisionFilterBoxedPairs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_CheckAreaOfInterestIntersections)->Unit(benchmark::kMillisecond)->UseRealTime();
