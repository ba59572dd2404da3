#pragma once
// Record shapes that several reference-data files share. A section is a
// count and that many records; the count comes from the file, so nothing is
// reserved from it: records are read one by one until the count is reached
// or the stream fails, and a file that claims more than it holds ends early.
#include <array>
#include <cstdint>
#include <map>
#include <set>

#include <Poco/BinaryReader.h>

#include "foundation/codec/EncryptedRecords.h"
#include "foundation/text/String.h"

// Reads a section's count and calls readOne for each record while the
// stream delivers.
template <class ReadOne>
void ReadSection(Poco::BinaryReader& reader, ReadOne readOne) {
    std::uint32_t count = 0;
    ReadInt32(reader, count);
    for (std::uint32_t i = 0; i < count && !reader.fail(); ++i) readOne();
}

// A count and that many int32 values; a repeated value is kept once.
void ReadIntSet(Poco::BinaryReader& reader, std::set<std::int32_t>& values);

// Three doubles.
void ReadDouble3(Poco::BinaryReader& reader, std::array<double, 3>& values);

// Clears the table, then reads (int32 id, text) entries; the first entry of
// an id wins.
void ReadNamedInts(Poco::BinaryReader& reader, std::map<std::int32_t, String>& table);

// Clears the table, then reads (int32, int32) entries; a key keeps its values
// in file order.
void ReadIntPairs(Poco::BinaryReader& reader, std::multimap<std::int32_t, std::int32_t>& table);
