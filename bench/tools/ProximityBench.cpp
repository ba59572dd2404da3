// A proximity pick among S shown structures of T triangles each (spheres at
// random places in a 400 mm cube): ProximityForm::SetLocation from the
// pick to the filled result, which searches the structures side by side,
// each through the locator its mesh keeps. Against it, in the same run,
// the same closest-point queries through vtkStaticCellLocator, one
// structure after another, the locators built before the timing. Goal at
// S = 500, T = 20k: vs_baseline >= 2. Before timing, a brute-force loop
// over every triangle checks the pick's distances (1e-6 mm). Also
// reported: the threads the search uses.
#include <benchmark/benchmark.h>

#include <vtkGenericCell.h>
#include <vtkMath.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkStaticCellLocator.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/ParallelFor.h"
#include "gl/meshes/ComplexObject.h"
#include "gui/controls/Control.h"
#include "gui/controls/TreeState.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "tools/proximity/ProximityForm.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"
#include "volume/set/VolumeTexture.h"

namespace {

const std::string Task = "proximity pick";
constexpr double Cube = 400.0;
constexpr int Probes = 32;

class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

// A sphere of about `triangles` triangles: 2 · r · (r − 2) for a theta and
// phi resolution of r.
vtkSmartPointer<vtkPolyData> Sphere(int triangles, const glm::dvec3& centre, double radius) {
    const int resolution = int(std::lround(1.0 + std::sqrt(1.0 + triangles / 2.0)));
    auto source = vtkSmartPointer<vtkSphereSource>::New();
    source->SetCenter(centre.x, centre.y, centre.z);
    source->SetRadius(radius);
    source->SetThetaResolution(resolution);
    source->SetPhiResolution(resolution);
    source->Update();
    return source->GetOutput();
}

struct Field {
    int structures = 0, triangles = 0;
    std::shared_ptr<Control> document;
    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<BodyArea> area;
    std::shared_ptr<ProximityForm> form;
    std::vector<Element*> members;
    std::vector<vtkSmartPointer<vtkPolyData>> meshes;
    std::vector<vtkSmartPointer<vtkStaticCellLocator>> locators;
    std::vector<glm::dvec3> centres;
    std::vector<double> radii;
    std::vector<glm::dvec4> probes;  // template points outside every sphere

    ~Field() {
        for (Element* member : members) Element::DetachObject(member);
    }
};

// The smallest distance from p to any triangle of the mesh, cell by cell.
double BruteForceDistance(vtkPolyData* mesh, const glm::dvec3& p) {
    auto cell = vtkSmartPointer<vtkGenericCell>::New();
    double best = std::numeric_limits<double>::infinity();
    double x[3] = {p.x, p.y, p.z}, closest[3], pcoords[3], weights[3];
    int subId = 0;
    for (vtkIdType id = 0; id < mesh->GetNumberOfCells(); ++id) {
        mesh->GetCell(id, cell);
        double squared = 0.0;
        cell->EvaluatePosition(x, closest, subId, pcoords, squared, weights);
        best = std::min(best, squared);
    }
    return std::sqrt(best);
}

// The pick's distances against the brute-force loop for the first probe;
// an empty text when they agree.
std::string CheckDistances(const Field& field) {
    const glm::dvec4 world = field.area->TemplateToWorld(field.probes[0]);
    ProximityForm::NearStructures found;
    field.area->FindElementsNear(world, found, true);
    if (found.size() != field.members.size())
        return "the pick found " + std::to_string(found.size()) + " of " + std::to_string(field.members.size());
    std::map<std::int32_t, double> byUid;
    for (const auto& [distance, uid] : found) byUid[uid] = distance;
    std::vector<double> expected(field.members.size());
    ParallelFor(field.members.size(), [&](std::size_t i) {
        expected[i] = BruteForceDistance(field.meshes[i], glm::dvec3(field.probes[0]));
    });
    for (std::size_t i = 0; i < field.members.size(); ++i)
        if (std::abs(byUid[field.members[i]->GetUid()] - expected[i]) > 1e-6)
            return "structure " + std::to_string(i) + ": " + std::to_string(byUid[field.members[i]->GetUid()]) +
                   " against " + std::to_string(expected[i]);
    return {};
}

// One field at a time, kept while the benchmarks of its size run. The form
// and its scene live for the run: their GL objects would be released after
// the window's context at exit.
Field* FieldOf(benchmark::State& state) {
    static Field* field = nullptr;
    const int structures = int(state.range(0)), triangles = int(state.range(1));
    if (field && field->structures == structures && field->triangles == triangles) return field;
    NeedBenchWindow("Proximity pick", 64, 64);
    if (field) TheDataSynk.Set(nullptr);
    delete field;
    field = new Field();
    field->structures = structures;
    field->triangles = triangles;
    field->document = std::make_shared<Control>("Doc", 0, 0, 1280, 800);
    SetLockedDocument(field->document);
    field->synk = std::make_shared<SceneSynk>();
    field->area = BodyArea::Make();
    field->synk->ReplaceScene(field->area, std::make_shared<VolumeTexture>());
    TheDataSynk.Set(field->synk);

    std::mt19937 random(structures * 31 + triangles);
    std::uniform_real_distribution<double> place(0.0, Cube), size(5.0, 20.0);
    ElementGroup& group = field->area->GetAnatomicalStructures();
    for (int i = 0; i < structures; ++i) {
        const glm::dvec3 centre(place(random), place(random), place(random));
        const double radius = size(random);
        vtkSmartPointer<vtkPolyData> mesh = Sphere(triangles, centre, radius);
        Element* member = Element::CreateCustom("Proximity sphere " + std::to_string(i));
        Element::AttachObject(member, std::make_shared<ComplexObject>(mesh.Get(), true), Element::KindReference);
        Element::SetVisible(member, {.left = true, .right = true, .emit = false});
        ElementGroup::AddElement(&group, member, false);
        field->members.push_back(member);
        field->meshes.push_back(mesh);
        field->centres.push_back(centre);
        field->radii.push_back(radius);
        auto locator = vtkSmartPointer<vtkStaticCellLocator>::New();
        locator->SetDataSet(mesh);
        locator->BuildLocator();
        field->locators.push_back(locator);
    }
    while (field->probes.size() < Probes) {
        const glm::dvec3 p(place(random), place(random), place(random));
        bool outside = true;
        for (int i = 0; i < structures && outside; ++i)
            outside = glm::distance(p, field->centres[i]) > field->radii[i] + 1.0;
        if (outside) field->probes.emplace_back(p, 1.0);
    }
    field->form = std::make_shared<ProximityForm>("ProximityForm", 0, 0, 400, 400);
    field->document->AddChild(field->form);
    // The first search builds each mesh's locator; the timing starts after.
    if (const std::string fault = CheckDistances(*field); !fault.empty()) {
        state.SkipWithError(("distances differ from the brute-force loop: " + fault).c_str());
        return nullptr;
    }
    return field;
}

void BM_ProximityVtkStaticCellLocatorLoop(benchmark::State& state) {
    Field* field = FieldOf(state);
    if (!field) return;
    ThroughputTimer timer(state);
    std::size_t probe = 0;
    for (auto _ : state) {
        const glm::dvec4& p = field->probes[probe++ % Probes];
        double x[3] = {p.x, p.y, p.z}, closest[3];
        vtkIdType cellId = 0;
        int subId = 0;
        double squared = 0.0, sum = 0.0;
        for (const auto& locator : field->locators) {
            locator->FindClosestPoint(x, closest, cellId, subId, squared);
            sum += squared;
        }
        benchmark::DoNotOptimize(sum);
    }
    RecordBaseline(Task, state.range(0) * 100000 + state.range(1), timer.Finish(1));
}

void BM_ProximitySetLocation(benchmark::State& state) {
    Field* field = FieldOf(state);
    if (!field) return;
    ThroughputTimer timer(state);
    std::size_t probe = 0;
    for (auto _ : state) {
        field->form->SetLocation(field->area->TemplateToWorld(field->probes[probe++ % Probes]));
        benchmark::ClobberMemory();
    }
    ReportAgainstBaseline(state, Task, state.range(0) * 100000 + state.range(1), timer.Finish(1));
    state.counters["threads"] = double(ParallelThreadCount(field->members.size()));
}

// Each size's baseline runs just before the search it is set against, so one
// field serves both.
const bool registered = [] {
    for (const int triangles : {5000, 20000})
        for (const int structures : {100, 500, 2000}) {
            benchmark::RegisterBenchmark("BM_ProximityVtkStaticCellLocatorLoop", BM_ProximityVtkStaticCellLocatorLoop)
                ->Args({structures, triangles})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark("BM_ProximitySetLocation", BM_ProximitySetLocation)
                ->Args({structures, triangles})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    return true;
}();

}  // namespace
