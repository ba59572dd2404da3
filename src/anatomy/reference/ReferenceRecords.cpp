/*
 * Reads record shapes that reference-data files share, leaving it to the caller to discard the
 * result when the reader has failed.
 */
#include "anatomy/reference/ReferenceRecords.h"

// Adds to the set without clearing it, unlike the table readers below.
void ReadIntSet(Poco::BinaryReader& reader, std::set<std::int32_t>& values) {
    ReadSection(reader, [&] {
        std::int32_t value = 0;
        ReadInt32(reader, value);
        // Keeps a value that did not arrive out of the set.
        if (!reader.fail()) values.insert(value);
    });
}

void ReadDouble3(Poco::BinaryReader& reader, std::array<double, 3>& values) {
    for (double& value : values) ReadInt64(reader, value);
}

void ReadNamedInts(Poco::BinaryReader& reader, std::map<std::int32_t, String>& table) {
    table.clear();
    ReadSection(reader, [&] {
        std::int32_t id = 0;
        String name;
        ReadInt32(reader, id);
        ReadReferenceText(reader, name);
        // An entry the stream cut short is still filed, so the table counts only while the reader
        // has not failed.
        table.emplace(id, std::move(name));
    });
}

void ReadIntPairs(Poco::BinaryReader& reader, std::multimap<std::int32_t, std::int32_t>& table) {
    table.clear();
    ReadSection(reader, [&] {
        std::int32_t key = 0;
        std::int32_t value = 0;
        ReadInt32(reader, key);
        ReadInt32(reader, value);
        table.emplace(key, value);  // after the entries with an equal key
    });
}
