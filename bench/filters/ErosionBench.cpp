// The mesh export's erosion of its 0/1 mask: the distance transform
// (ErodeByEllipsoid) against vtkImageContinuousErode3D, which the shell
// used to run. Both on a 96³ ball with the 6 mm wall at 0.5 mm (a 12³
// kernel), where VTK still finishes in seconds; then the transform alone at
// CT size, 512 x 512 x 256 voxels with the slider's full 25 mm at 0.5 mm (a
// 50³ kernel), where VTK's filter would take hours (its cost grows with
// the kernel's voxels, the transform's with its side). Throughput counts
// one float voxel of the mask per voxel.
#include <benchmark/benchmark.h>

#include <vtkImageContinuousErode3D.h>
#include <vtkImageData.h>
#include <vtkSmartPointer.h>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

#include "FilterBenchSupport.h"
#include "gl/meshes/EllipsoidErosion.h"
#include "support/BaselineRatio.h"

namespace {

struct ErosionCase {
    glm::ivec3 size;
    glm::ivec3 kernel;
};

const ErosionCase kCases[] = {{{96, 96, 96}, {12, 12, 12}}, {{512, 512, 256}, {50, 50, 50}}};

std::int64_t Voxels(const ErosionCase& c) { return std::int64_t(c.size.x) * c.size.y * c.size.z; }

// 1 inside an ellipsoid filling most of the volume (a body in its scan),
// 0 around it.
vtkSmartPointer<vtkImageData> BodyMask(glm::ivec3 size) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(size.x, size.y, size.z);
    image->AllocateScalars(VTK_FLOAT, 1);
    float* out = static_cast<float*>(image->GetScalarPointer());
    const glm::dvec3 half = glm::dvec3(size) / 2.0;
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                *out++ = glm::length((glm::dvec3(x, y, z) - half) / (half * 0.9)) < 1.0 ? 1.0f : 0.0f;
    return image;
}

void BM_VtkContinuousErode3D(benchmark::State& state) {
    const ErosionCase& c = kCases[state.range(0)];
    const auto mask = BodyMask(c.size);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        auto erode = vtkSmartPointer<vtkImageContinuousErode3D>::New();
        erode->SetInputData(mask);
        erode->SetKernelSize(c.kernel.x, c.kernel.y, c.kernel.z);
        erode->Update();
        benchmark::DoNotOptimize(erode->GetOutput()->GetScalarPointer());
    }
    RecordBaseline("erosion", state.range(0), timer.Finish(Voxels(c) * 4));
}

void BM_ErodeByEllipsoid(benchmark::State& state) {
    const ErosionCase& c = kCases[state.range(0)];
    const auto mask = BodyMask(c.size);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        const vtkSmartPointer<vtkImageData> eroded = ErodeByEllipsoid(mask, c.kernel);
        if (!eroded) {
            state.SkipWithError("the kernel has no exact integer form");
            return;
        }
        benchmark::DoNotOptimize(eroded->GetScalarPointer());
    }
    ReportAgainstBaseline(state, "erosion", state.range(0), timer.Finish(Voxels(c) * 4));
}

}  // namespace

BENCHMARK(BM_VtkContinuousErode3D)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErodeByEllipsoid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
