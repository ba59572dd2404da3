#pragma once
// The body-area definitions of "BodyAreas.ykd": per body-area number the
// slice geometry a body area takes (first and last scan slice, thickness,
// extent) and the slices that have a scan image. The table is replaced whole
// by LoadBodyAreaDefinitions, under its lock, and read by number.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include <Poco/BinaryReader.h>

#include "foundation/text/String.h"

struct BodyAreaDefinition {
    // Fields 1 to 5 and 10 to 12 of the record are kept; nothing reads them.
    std::int32_t field1 = 0;
    String field2;
    String field3;
    std::int32_t field4 = 0;
    std::int32_t field5 = 0;
    std::int32_t firstSlice = 0;
    std::int32_t lastSlice = 0;
    double sliceThickness = 0;
    // Size of the body-area volume along x, y and z.
    std::array<double, 3> extent{};
    std::int32_t field10 = 0;
    std::int32_t field11 = 0;
    std::int32_t field12 = 0;
    // The slice numbers for which the body area has a scan image.
    std::set<std::int32_t> scanSlices;
};

using BodyAreaDefinitionTable = std::map<std::int32_t, BodyAreaDefinition>;

// The start-up task: replaces the table with the contents of
// "\Viewer\Data\BodyAreas.ykd" when that file reads soundly; otherwise the
// table keeps what it held.
void LoadBodyAreaDefinitions();

// Clears the table and reads the count and the definitions; the first
// definition of a number wins.
void ReadBodyAreaDefinitions(Poco::BinaryReader& reader, BodyAreaDefinitionTable& table);
// One record's fields after its number.
void ReadBodyAreaDefinition(Poco::BinaryReader& reader, BodyAreaDefinition& definition);

// The definition of a body-area number, or none.
std::optional<BodyAreaDefinition> FindBodyAreaDefinition(std::int32_t number);
std::size_t BodyAreaDefinitionCount();
