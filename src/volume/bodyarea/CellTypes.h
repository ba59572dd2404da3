#pragma once
// The cell-type names the tumour stages refer to by id, and the label a
// stage is shown with. Like the stage table, the name table is replaced
// whole under its lock, and a lookup of a missing id enters it with an
// empty name.
#include <cstdint>
#include <map>

#include "foundation/text/String.h"
#include "volume/bodyarea/TumorStages.h"

using CellTypeTable = std::map<std::int32_t, String>;

void ReplaceCellTypeNames(CellTypeTable names);

// The name of the cell type; a missing id is entered with an empty name.
String LookUpCellTypeName(std::int32_t id);

std::size_t CellTypeCount();

// A copy of the whole name table; enters nothing.
CellTypeTable CopyCellTypeNames();

// The stage's name, the name of its cell type, "T" and the T category, "N"
// and the N category, separated by blanks.
String TumorStageLabel(const TumorStage& stage);
