#include "anatomy/reference/BodyAreaDefinitions.h"

#include <mutex>
#include <utility>

#include "anatomy/reference/ReferenceDataFile.h"
#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "anatomy/reference/ReferenceRecords.h"

namespace {

struct Table {
    std::mutex lock;
    BodyAreaDefinitionTable definitions;
};

// Never destroyed: readers may still ask while the process exits.
Table& TheTable() {
    static Table* const table = new Table();
    return *table;
}

}  // namespace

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
        table.emplace(number, std::move(definition));
    });
}

void LoadBodyAreaDefinitions() {
    BodyAreaDefinitionTable read;
    LoadReferenceFile(
        BodyAreasPath(), {BodyAreasPassPhrase(), BodyAreasSalt()},
        [&](Poco::BinaryReader& reader) { ReadBodyAreaDefinitions(reader, read); },
        [&] {
            Table& table = TheTable();
            std::lock_guard<std::mutex> hold(table.lock);
            table.definitions.swap(read);
        });
}

std::optional<BodyAreaDefinition> FindBodyAreaDefinition(std::int32_t number) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.lock);
    const auto found = table.definitions.find(number);
    if (found == table.definitions.end()) return std::nullopt;
    return found->second;
}

std::size_t BodyAreaDefinitionCount() {
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.lock);
    return table.definitions.size();
}
