/*
 * Reaches the process's one tumour-stage map through Stages() and works out which sides of the
 * patient a stage's structures are shown on. Records go in and come out by value, while the two
 * side functions depend on their arguments alone.
 */
#include "volume/bodyarea/TumorStages.h"

#include "foundation/threads/LockedTable.h"

namespace {

struct StageTable;
LockedTable<TumorStageTable>& Stages() { return ProcessTable<StageTable, TumorStageTable>(); }

}  // namespace

TumorStage LookUpTumorStage(std::int32_t stage) {
    return Stages().With([&](TumorStageTable& stages) { return stages[stage]; });
}

bool AddTumorStage(std::int32_t stage, const TumorStage& record) {
    return Stages().With([&](TumorStageTable& stages) { return stages.emplace(stage, record).second; });
}

void ReplaceTumorStages(TumorStageTable stages) { Stages().Replace(std::move(stages)); }

TumorStageTable CopyTumorStages() { return Stages().Copy(); }

bool HasTumorStage(std::int32_t stage) {
    // Uses count because operator[] would insert an empty record.
    return Stages().With([&](const TumorStageTable& stages) { return stages.count(stage) != 0; });
}

std::size_t TumorStageCount() {
    return Stages().With([](const TumorStageTable& stages) { return stages.size(); });
}

TumorSides TargetSides(int orientation) {
    switch (orientation) {
        case 0: return {true, true, false};
        case 1: return {true, false, true};
        case 2: return {true, true, true};
        default: return {};
    }
}

TumorSides SpreadSides(int orientation, const TumorSpread& entry) {
    const bool same = entry.sameSide != 0;
    const bool other = entry.otherSide != 0;
    // With sameSide 1 and otherSide 0, orientation 0 gives left only, 1 gives right only and 2
    // gives both.
    switch (orientation) {
        case 0: return {true, same, other};
        case 1: return {true, other, same};
        case 2: return {true, same || other, same || other};
        default: return {};
    }
}
