/*
 * Reads cell type names and tumour stages from one file and hands both over once the file has
 * proved sound. The read calls follow the file's layout field by field, so their order must not
 * change. Each call of the loader reads the file again, and an unsound file shows only in the log.
 */
#include "anatomy/reference/TumorStagesFile.h"

#include <utility>

#include "anatomy/reference/ReferenceDataFile.h"
#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "anatomy/reference/ReferenceRecords.h"

namespace {

void ReadFlag(Poco::BinaryReader& reader, std::uint8_t& flag) {
    // Starts from the present flag, so the bool is defined even if nothing arrives; the flag ends
    // as 0 or 1.
    bool value = flag != 0;
    ReadBool(reader, value);
    flag = value ? 1 : 0;
}

}  // namespace

void ReadSpreadList(Poco::BinaryReader& reader, std::vector<TumorSpread>& spread) {
    std::uint32_t count = 0;
    ReadInt32(reader, count);
    if (reader.fail()) return;
    // The list is filled in place. With 3 entries, a count of 1 drops the last two, while a count
    // of 5 overwrites the three and appends two as they are read, so a large count alone reserves
    // nothing.
    if (spread.size() > count) spread.resize(count);
    for (std::uint32_t i = 0; i < count && !reader.fail(); ++i) {
        if (i == spread.size()) spread.emplace_back();
        ReadInt32(reader, spread[i].uid);
        ReadFlag(reader, spread[i].sameSide);
        ReadFlag(reader, spread[i].otherSide);
    }
}

void ReadTumorStage(Poco::BinaryReader& reader, TumorStage& t) {
    ReadFlag(reader, t.male);
    ReadFlag(reader, t.female);
    ReadInt32(reader, t.bodyArea);
    ReadReferenceText(reader, t.name);
    ReadInt32(reader, t.cellTypeId);
    ReadReferenceText(reader, t.tCategory);
    ReadReferenceText(reader, t.nCategory);
    ReadInt32(reader, t.riskUid);
    ReadInt32(reader, t.targetUid);
    ReadFlag(reader, t.midline);
    ReadFlag(reader, t.sided);
    ReadSpreadList(reader, t.spread);
}

void ReadTumorStages(Poco::BinaryReader& reader, TumorStageTable& table) {
    table.clear();
    ReadSection(reader, [&] {
        std::int32_t id = 0;
        TumorStage stage;
        ReadInt32(reader, id);
        ReadTumorStage(reader, stage);
        table.emplace(id, std::move(stage));
    });
}

void LoadTumorStages() {
    CellTypeTable cellTypes;
    TumorStageTable stages;
    LoadReferenceFile(
        TumorStagesPath(), {TumorStagesPassPhrase(), TumorStagesSalt()},
        [&](Poco::BinaryReader& reader) {
            // The cell types stand before the stages in the file, so they must be read first.
            ReadNamedInts(reader, cellTypes);
            ReadTumorStages(reader, stages);
        },
        [&] {
            ReplaceCellTypeNames(std::move(cellTypes));
            ReplaceTumorStages(std::move(stages));
        });
}
