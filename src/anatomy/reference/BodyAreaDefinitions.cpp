/*
 * Loads the body-area definitions from a file opened with a pass phrase and salt, and answers
 * lookups by number. A load fills a local table and hands it to the shared one in a single
 * Replace, so a lookup meets either the former contents or the new ones. Lookups go through With
 * on that shared table and return values, not references into it.
 */
#include "anatomy/reference/BodyAreaDefinitions.h"

#include <utility>

#include "anatomy/reference/ReferenceDataFile.h"
#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "anatomy/reference/ReferenceRecords.h"
#include "foundation/threads/LockedTable.h"

namespace {

// Declared without a body because it serves only as the tag that names this table to ProcessTable.
struct DefinitionTable;
LockedTable<BodyAreaDefinitionTable>& Definitions() {
    return ProcessTable<DefinitionTable, BodyAreaDefinitionTable>();
}

}  // namespace

// The fields are read one after another with no names to check them by, so the calls must keep the
// stored order.
void ReadBodyAreaDefinition(Poco::BinaryReader& reader, BodyAreaDefinition& d) {
    ReadInt32(reader, d.field1);
    ReadReferenceText(reader, d.field2);
    ReadReferenceText(reader, d.field3);
    ReadInt32(reader, d.field4);
    ReadInt32(reader, d.field5);
    ReadInt32(reader, d.firstSlice);
    ReadInt32(reader, d.lastSlice);
    ReadInt64(reader, d.sliceThickness);
    ReadDouble3(reader, d.extent);
    ReadInt32(reader, d.field10);
    ReadInt32(reader, d.field11);
    ReadInt32(reader, d.field12);
    ReadIntSet(reader, d.scanSlices);
}

void ReadBodyAreaDefinitions(Poco::BinaryReader& reader, BodyAreaDefinitionTable& table) {
    table.clear();
    ReadSection(reader, [&] {
        std::int32_t number = 0;
        BodyAreaDefinition definition;
        ReadInt32(reader, number);
        ReadBodyAreaDefinition(reader, definition);
        // emplace leaves an existing entry alone: records numbered 7, 9, 7 give two entries, and
        // the second 7 is dropped.
        table.emplace(number, std::move(definition));
    });
}

void LoadBodyAreaDefinitions() {
    BodyAreaDefinitionTable read;
    LoadReferenceFile(
        BodyAreasPath(), {BodyAreasPassPhrase(), BodyAreasSalt()},
        [&](Poco::BinaryReader& reader) { ReadBodyAreaDefinitions(reader, read); },
        [&] { Definitions().Replace(std::move(read)); });
}

std::optional<BodyAreaDefinition> FindBodyAreaDefinition(std::int32_t number) {
    return Definitions().With([&](const BodyAreaDefinitionTable& definitions) -> std::optional<BodyAreaDefinition> {
        const auto found = definitions.find(number);
        if (found == definitions.end()) return std::nullopt;
        return found->second;
    });
}

std::size_t BodyAreaDefinitionCount() {
    return Definitions().With([](const BodyAreaDefinitionTable& definitions) { return definitions.size(); });
}
