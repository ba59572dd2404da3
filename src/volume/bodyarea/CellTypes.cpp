#include "volume/bodyarea/CellTypes.h"

#include <utility>

#include "foundation/threads/LockedTable.h"

namespace {

struct NameTable;
LockedTable<CellTypeTable>& Names() { return ProcessTable<NameTable, CellTypeTable>(); }

}  // namespace

void ReplaceCellTypeNames(CellTypeTable names) { Names().Replace(std::move(names)); }

String LookUpCellTypeName(std::int32_t id) {
    return Names().With([&](CellTypeTable& names) { return names[id]; });
}

std::size_t CellTypeCount() {
    return Names().With([](const CellTypeTable& names) { return names.size(); });
}

CellTypeTable CopyCellTypeNames() { return Names().Copy(); }

String TumorStageLabel(const TumorStage& stage) {
    return stage.name + " " + LookUpCellTypeName(stage.cellTypeId) + " T" + stage.tCategory + " N" + stage.nCategory;
}
