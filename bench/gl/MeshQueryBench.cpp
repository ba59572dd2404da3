// Mesh queries on a closed sphere of about 10^5 triangles against VTK alone:
// IsInside for 10^4 points against vtkSelectEnclosedPoints on the same
// points (goal: at least as fast; also against the filter's per-point test
// with its locator kept), and FindClosestPoint for 10^4 probes outside the
// sphere against a bare vtkStaticCellLocator::FindClosestPoint (goal: within 1.1x).
// A probe inside a closed object is its own closest point and needs no
// search, which the locator cannot know: the closest-point probes all lie
// outside, so that both sides search the surface for every one.
// "vs_baseline" is our throughput over VTK's.
#include <benchmark/benchmark.h>

#include <vtkStaticCellLocator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSelectEnclosedPoints.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>

#include <glm/geometric.hpp>

#include <random>
#include <vector>

#include "gl/meshes/ComplexObject.h"
#include "support/BaselineRatio.h"

namespace {

constexpr int kProbes = 10000;
constexpr double kRadius = 100.0;

vtkSmartPointer<vtkPolyData> SphereMesh() {
    static vtkSmartPointer<vtkPolyData> mesh;
    if (!mesh) {
        auto source = vtkSmartPointer<vtkSphereSource>::New();
        source->SetRadius(kRadius);
        source->SetThetaResolution(225);
        source->SetPhiResolution(225);  // 2 x 225 x 223 = 100,350 triangles
        source->Update();
        mesh = source->GetOutput();
    }
    return mesh;
}

ComplexObject::Pointer SphereObject() {
    static ComplexObject::Pointer object = std::make_shared<ComplexObject>(SphereMesh(), false);
    return object;
}

// Points in the box of 1.2 radii about the sphere; with outsideOnly, only
// those beyond the radius, outside the round sphere and so outside its
// inscribed mesh too.
std::vector<glm::dvec3> MakeProbes(bool outsideOnly) {
    std::vector<glm::dvec3> probes;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(-1.2 * kRadius, 1.2 * kRadius);
    while (probes.size() < std::size_t(kProbes)) {
        const glm::dvec3 p(coordinate(random), coordinate(random), coordinate(random));
        if (!outsideOnly || glm::length(p) > kRadius) probes.push_back(p);
    }
    return probes;
}

const std::vector<glm::dvec3>& Probes() {
    static const std::vector<glm::dvec3> probes = MakeProbes(false);
    return probes;
}

const std::vector<glm::dvec3>& OutsideProbes() {
    static const std::vector<glm::dvec3> probes = MakeProbes(true);
    return probes;
}

void BM_IsInside_VtkSelectEnclosedPoints(benchmark::State& state) {
    auto points = vtkSmartPointer<vtkPoints>::New();
    for (const glm::dvec3& p : Probes()) points->InsertNextPoint(p.x, p.y, p.z);
    auto probeData = vtkSmartPointer<vtkPolyData>::New();
    probeData->SetPoints(points);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        auto select = vtkSmartPointer<vtkSelectEnclosedPoints>::New();
        select->SetInputData(probeData);
        select->SetSurfaceData(SphereMesh());
        select->Update();
        benchmark::DoNotOptimize(select->IsInside(0));
    }
    RecordBaseline("inside", 0, timer.Finish(kProbes));
}

// The filter's per-point form with its locator built once, outside the
// timing, as ours keeps its grid: the stricter of the two baselines.
void BM_IsInside_VtkIsInsideSurface(benchmark::State& state) {
    auto select = vtkSmartPointer<vtkSelectEnclosedPoints>::New();
    select->Initialize(SphereMesh());
    ThroughputTimer timer(state);
    for (auto _ : state) {
        int inside = 0;
        for (const glm::dvec3& p : Probes()) inside += select->IsInsideSurface(p.x, p.y, p.z);
        benchmark::DoNotOptimize(inside);
    }
    RecordBaseline("inside, locator kept", 0, timer.Finish(kProbes));
    select->Complete();
}

void BM_IsInside_ComplexObject(benchmark::State& state) {
    ComplexObject::Pointer sphere = SphereObject();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        int inside = 0;
        for (const glm::dvec3& p : Probes()) inside += sphere->IsInside(p);
        benchmark::DoNotOptimize(inside);
    }
    const double throughput = timer.Finish(kProbes);
    ReportAgainstBaseline(state, "inside", 0, throughput);
    ReportAgainstBaseline(state, "inside, locator kept", 0, throughput, "vs_locator_kept");
}

void BM_ClosestPoint_VtkStaticCellLocator(benchmark::State& state) {
    auto locator = vtkSmartPointer<vtkStaticCellLocator>::New();
    locator->SetDataSet(SphereMesh());
    locator->BuildLocator();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        double sum = 0.0;
        for (const glm::dvec3& p : OutsideProbes()) {
            double probe[3] = {p.x, p.y, p.z}, closest[3], squared = 0.0;
            vtkIdType cell = -1;
            int subId = 0;
            locator->FindClosestPoint(probe, closest, cell, subId, squared);
            sum += squared;
        }
        benchmark::DoNotOptimize(sum);
    }
    RecordBaseline("closest", 0, timer.Finish(kProbes));
}

void BM_ClosestPoint_ComplexObject(benchmark::State& state) {
    ComplexObject::Pointer sphere = SphereObject();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        double sum = 0.0;
        for (const glm::dvec3& p : OutsideProbes()) {
            double squared = 0.0;
            sphere->FindClosestPoint(p, squared);
            sum += squared;
        }
        benchmark::DoNotOptimize(sum);
    }
    ReportAgainstBaseline(state, "closest", 0, timer.Finish(kProbes));
}

}  // namespace

BENCHMARK(BM_IsInside_VtkSelectEnclosedPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsInside_VtkIsInsideSurface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsInside_ComplexObject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosestPoint_VtkStaticCellLocator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosestPoint_ComplexObject)->Unit(benchmark::kMillisecond);
