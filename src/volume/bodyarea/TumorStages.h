#pragma once
// The tumour-stage table: every stage the body-area selection can offer, by
// stage number, in ascending order. The reference-data loader fills it at
// start-up; the tumour overlays read a stage's affected structure and the
// structures it spreads to. The table lives for the whole process and is
// guarded by a lock of its own, since the selection, the overlays and the
// hierarchy panel read it on their own threads.
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/text/String.h"

// A structure the tumour spreads to. For a tumour on the left, sameSide is
// the structure's left side and otherSide its right; mirrored on the right.
// For a midline tumour either flag shows both sides.
struct TumorSpread {
    std::int32_t uid = 0;
    std::uint8_t sameSide = 0;
    std::uint8_t otherSide = 0;
};

struct TumorStage {
    std::uint8_t male = 0;
    std::uint8_t female = 0;
    std::int32_t bodyArea = 0;
    String name;
    std::int32_t cellTypeId = 0;
    String tCategory;
    String nCategory;
    std::int32_t riskUid = 0;
    // The element the tumour affects.
    std::int32_t targetUid = 0;
    std::uint8_t midline = 0;
    std::uint8_t sided = 0;
    std::vector<TumorSpread> spread;
};

// A copy of the stage's record. A stage without one gets an empty record,
// which is entered into the table.
TumorStage LookUpTumorStage(std::int32_t stage);

// Enters the record unless the stage has one already (the first one wins);
// whether it was entered.
bool AddTumorStage(std::int32_t stage, const TumorStage& record);

using TumorStageTable = std::map<std::int32_t, TumorStage>;

// Replaces the whole table at once, so a reader sees the old stages or the
// new, never a table half filled.
void ReplaceTumorStages(TumorStageTable stages);

// A copy of the whole table, in ascending stage number.
TumorStageTable CopyTumorStages();

// Whether the table holds a record for the stage; enters nothing.
bool HasTumorStage(std::int32_t stage);

std::size_t TumorStageCount();

// The sides of the patient a tumour site lies on, as the body-area selection
// numbers them: 0 left, 1 right, 2 midline; anything else is no tumour site.
// Left is the patient's left everywhere (the half under the letter "L").
struct TumorSides {
    bool sited = false;  // false: the orientation names no side
    bool left = false;
    bool right = false;
};

// The affected structure is shown on the tumour's own side, on both for a
// midline tumour.
TumorSides TargetSides(int orientation);

// A structure the tumour spreads to: the same-side flag on the tumour's own
// side, the other-side flag across the midline; for a midline tumour either
// flag shows both sides.
TumorSides SpreadSides(int orientation, const TumorSpread& entry);
