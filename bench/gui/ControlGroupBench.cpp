// Filling a column group with labels. ControlGroup::AddItem lays the group
// out again after every item, so adding n labels one by one costs n passes
// over a growing column (quadratic). Measured for 100, 1k and 5k labels
// against the baseline of one layout pass over the finished group, and the
// batch add (ControlGroup::AddItems: the same final layout, one pass)
// against the same baseline; the goal for the batch is within 2x of it.
// Both sides make the same labels, outside the timing. Run under a virtual X
// server: the labels measure their text with DefaultFont, whose atlas needs
// a window's context.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/groups/ControlGroup.h"
#include "gui/widgets/Label.h"
#include "support/BaselineRatio.h"
#include "support/BenchFont.h"

namespace {

std::vector<Control::ControlPtr> MakeLabels(int64_t count) {
    std::vector<Control::ControlPtr> labels;
    labels.reserve(std::size_t(count));
    for (int64_t i = 0; i < count; ++i)
        labels.push_back(std::make_shared<Label>("Row", 0, 0, 0, "Structure " + std::to_string(i), Label::AlignLeft));
    return labels;
}

std::shared_ptr<VerticalControlGroup> MakeGroup() {
    return std::make_shared<VerticalControlGroup>("Rows", 0, 0, 300, 0, true);
}

void BM_Baseline_OneLayoutPass(benchmark::State& state) {
    NeedBenchFont("Velkora control group benchmark");
    const int64_t n = state.range(0);
    const auto group = MakeGroup();
    group->AddItems(MakeLabels(n));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        group->Relayout();
        benchmark::DoNotOptimize(group->height.load());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    if (seconds > 0) RecordBaseline("fill", n, double(state.iterations()) * double(n) / seconds);
}

// Times only the adding: the group and its labels are made, and later
// destroyed, outside the measured stretch.
template <typename Fill>
void MeasureFill(benchmark::State& state, Fill fill) {
    NeedBenchFont("Velkora control group benchmark");
    const int64_t n = state.range(0);
    double busy = 0;
    for (auto _ : state) {
        const auto group = MakeGroup();
        const std::vector<Control::ControlPtr> labels = MakeLabels(n);
        const auto start = std::chrono::steady_clock::now();
        fill(*group, labels);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        busy += seconds;
        benchmark::DoNotOptimize(group->height.load());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    if (busy > 0) ReportAgainstBaseline(state, "fill", n, double(state.iterations()) * double(n) / busy);
}

void BM_AddItemOneByOne(benchmark::State& state) {
    MeasureFill(state, [](ControlGroup& group, const std::vector<Control::ControlPtr>& labels) {
        for (const Control::ControlPtr& label : labels) group.AddItem(label);
    });
}

void BM_AddItemsBatch(benchmark::State& state) {
    MeasureFill(state, [](ControlGroup& group, const std::vector<Control::ControlPtr>& labels) {
        group.AddItems(labels);
    });
}

}  // namespace

BENCHMARK(BM_Baseline_OneLayoutPass)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddItemOneByOne)->Arg(100)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddItemsBatch)->Arg(100)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
