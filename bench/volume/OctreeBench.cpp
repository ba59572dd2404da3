// Building the min/max octree against one plain minimum-and-maximum pass over
// the same voxels. Both are bound by memory bandwidth; the goal is to stay
// within 2x of the plain pass although the leaves read one voxel beyond each
// side of their block. The rebuild reuses the nodes of the previous build;
// the fresh build also makes them. Recording the culled tree's boxes into a
// display list, as a window change does, is timed with every face and with
// the outer faces only.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdint>
#include <random>
#include <vector>

#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "volume/octree/MinMaxOctree.h"

namespace {

struct Dimensions {
    int x, y, z;
};

// Volume sizes by index: a small CT, a typical CT, a large CT.
constexpr Dimensions kSizes[] = {{128, 128, 128}, {256, 256, 256}, {512, 512, 256}};

const std::vector<float>& Voxels(int index) {
    static std::vector<float> volumes[3];
    std::vector<float>& voxels = volumes[index];
    if (voxels.empty()) {
        const Dimensions d = kSizes[index];
        voxels.resize(std::size_t(d.x) * d.y * d.z);
        std::mt19937 generator(index + 1);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        for (float& v : voxels)
            v = value(generator);
    }
    return voxels;
}

int64_t Bytes(int index) {
    return int64_t(Voxels(index).size() * sizeof(float));
}

void BM_MinMax_PlainLoop(benchmark::State& state) {
    const int index = int(state.range(0));
    const std::vector<float>& voxels = Voxels(index);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        float minimum = 3.4028235e38f, maximum = -3.4028235e38f;
        for (float v : voxels) {
            if (v < minimum)
                minimum = v;
            if (v > maximum)
                maximum = v;
        }
        benchmark::DoNotOptimize(minimum);
        benchmark::DoNotOptimize(maximum);
    }
    RecordBaseline("minmax", index, timer.Finish(Bytes(index)));
}

void BM_MinMax_OctreeBuild(benchmark::State& state) {
    const int index = int(state.range(0));
    const Dimensions d = kSizes[index];
    const OctreeSource source{Voxels(index).data(), d.x, d.y, d.z};
    const OctreeLevels levels = OctreeLevelsFor(d.x, d.y, d.z);
    MinMaxOctree root;
    ThroughputTimer timer(state);
    for (auto _ : state) {
        root.Build(source, levels);
        benchmark::DoNotOptimize(root.GetMinimum());
    }
    ReportAgainstBaseline(state, "minmax", index, timer.Finish(Bytes(index)));
}

// A volume builds its tree once, into a fresh root: this adds making the nodes.
void BM_MinMax_OctreeBuildFresh(benchmark::State& state) {
    const int index = int(state.range(0));
    const Dimensions d = kSizes[index];
    const OctreeSource source{Voxels(index).data(), d.x, d.y, d.z};
    const OctreeLevels levels = OctreeLevelsFor(d.x, d.y, d.z);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        MinMaxOctree root;
        root.Build(source, levels);
        benchmark::DoNotOptimize(root.GetMinimum());
    }
    ReportAgainstBaseline(state, "minmax", index, timer.Finish(Bytes(index)));
}

// The typical CT's tree, all of it visible, recorded as the ray caster's
// bounds draw it: 0 every face of its 4,096 boxes, 1 the outer faces only.
void BM_Octree_RecordBoxes(benchmark::State& state) {
    NeedBenchWindow("Octree boxes", 64, 64);
    const Dimensions d = kSizes[1];
    MinMaxOctree root;
    root.Build(OctreeSource{Voxels(1).data(), d.x, d.y, d.z}, OctreeLevelsFor(d.x, d.y, d.z));
    root.Cull(4, 0.0f, 1.0f);
    const bool outer = state.range(0) == 1;
    const GLuint list = glGenLists(1);
    int emitted = 0;
    for (auto _ : state) {
        glNewList(list, GL_COMPILE);
        emitted = outer ? root.DrawOuterFaces(4) : root.Draw(4);
        glEndList();
    }
    glDeleteLists(list, 1);
    state.counters[outer ? "faces" : "boxes"] = emitted;
}

}  // namespace

BENCHMARK(BM_MinMax_PlainLoop)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinMax_OctreeBuild)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MinMax_OctreeBuildFresh)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Octree_RecordBoxes)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
