// The search box's type-ahead at 10^5 index names: the table lower-cased
// once against the walk that lower-cases every name it passes at every
// keystroke, both over the same index and for the same texts. Each run first
// checks that both give the same list.
#include <benchmark/benchmark.h>

#include "info/search/SearchIndexFixture.h"
#include "info/search/SearchMatching.h"
#include "support/BaselineRatio.h"

namespace {

// A full-HD GUI in the default font leaves about this many rows.
constexpr int Rows = 60;
const char* const Texts[] = {"a", "he", "hea", "zzq"};

struct BenchIndex {
    ElementManager::SearchIndex index;
    SearchNameTable table;
};

const BenchIndex& Index() {
    // 87 500 structures, every 7th with an alias: 10^5 names.
    static const BenchIndex bench = [] {
        BenchIndex made;
        made.index = searchtest::MakeIndex(searchtest::GeneratedElements(6000000, 87500));
        made.table = SearchNameTable(made.index);
        return made;
    }();
    return bench;
}

String TextOf(const benchmark::State& state) { return Texts[state.range(0)]; }

void BM_TypeAheadLiteralWalk(benchmark::State& state) {
    const BenchIndex& bench = Index();
    const String text = TextOf(state);
    ThroughputTimer timer(state);
    for (auto _ : state) benchmark::DoNotOptimize(MatchTypeAheadLiteral(bench.index, text, Rows));
    RecordBaseline("typeahead", state.range(0), timer.Finish(std::int64_t(bench.index.size())));
    state.SetLabel(text + " names " + String(std::int32_t(bench.index.size())));
}

void BM_TypeAheadTable(benchmark::State& state) {
    const BenchIndex& bench = Index();
    const String text = TextOf(state);
    const std::vector<Element*> ours = MatchTypeAhead(bench.table, text, Rows);
    if (ours != MatchTypeAheadLiteral(bench.index, text, Rows)) {
        state.SkipWithError("the lists differ");
        return;
    }
    ThroughputTimer timer(state);
    for (auto _ : state) benchmark::DoNotOptimize(MatchTypeAhead(bench.table, text, Rows));
    ReportAgainstBaseline(state, "typeahead", state.range(0), timer.Finish(std::int64_t(bench.index.size())));
    state.counters["rows"] = double(ours.size());
    state.SetLabel(text);
}

BENCHMARK(BM_TypeAheadLiteralWalk)->DenseRange(0, 3);
BENCHMARK(BM_TypeAheadTable)->DenseRange(0, 3);

}  // namespace
