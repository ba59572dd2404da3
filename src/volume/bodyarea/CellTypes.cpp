/*
 * Keeps one process-wide map from cell-type id to name behind a mutex and builds a stage's display
 * label from it. Each table function holds the lock for its map operation, and names are handed
 * out by value.
 */
#include "volume/bodyarea/CellTypes.h"

#include <mutex>
#include <utility>

namespace {

struct Table {
    std::mutex lock;
    CellTypeTable names;
};

// Never destroyed: readers may still ask while the process exits.
Table& TheTable() {
    static Table* const table = new Table();
    return *table;
}

}  // namespace

void ReplaceCellTypeNames(CellTypeTable names) {
    Table& table = TheTable();
    {
        std::lock_guard<std::mutex> hold(table.lock);
        // After the swap the parameter holds the old map, which is freed on return, once the lock
        // is released, so readers do not wait for it.
        table.names.swap(names);
    }
}

String LookUpCellTypeName(std::int32_t id) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.lock);
    return table.names[id];
}

std::size_t CellTypeCount() {
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.lock);
    return table.names.size();
}

CellTypeTable CopyCellTypeNames() {
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.lock);
    return table.names;
}

String TumorStageLabel(const TumorStage& stage) {
    return stage.name + " " + LookUpCellTypeName(stage.cellTypeId) + " T" + stage.tCategory + " N" + stage.nCategory;
}
