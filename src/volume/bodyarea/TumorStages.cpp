#include "volume/bodyarea/TumorStages.h"

#include <map>
#include <mutex>

namespace {

struct Table {
    std::mutex lock;
    TumorStageTable stages;
};

// Never destroyed: readers may still ask while the process exits.
Table& TheTable() {
    static Table* const table = new Table();
    return *table;
}

}  // namespace

TumorStage LookUpTumorStage(std::int32_t stage) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.lock);
    return table.stages[stage];
}

bool AddTumorStage(std::int32_t stage, const TumorStage& record) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.lock);
    return table.stages.emplace(stage, record).second;
}

void ReplaceTumorStages(TumorStageTable stages) {
    Table& table = TheTable();
    {
        std::lock_guard<std::mutex> hold(table.lock);
        table.stages.swap(stages);
    }
    // The old stages go here, outside the lock.
}

TumorStageTable CopyTumorStages() {
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.lock);
    return table.stages;
}

bool HasTumorStage(std::int32_t stage) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.lock);
    return table.stages.count(stage) != 0;
}

std::size_t TumorStageCount() {
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.lock);
    return table.stages.size();
}
