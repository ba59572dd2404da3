/*
 * Reads a mesh archive's count and then one record per call, so the count must be read first and
 * reading must stop at the first false.
 */
#include "anatomy/reference/MeshArchiveRecords.h"

#include <algorithm>
#include <istream>

#include "foundation/codec/EncryptedRecords.h"

bool ReadMeshArchiveCount(Poco::BinaryReader& reader, std::uint32_t& count) {
    ReadInt32(reader, count);
    return !reader.fail();
}

bool ReadMeshArchiveRecord(Poco::BinaryReader& reader, MeshArchiveRecord& record) {
    std::uint32_t uid = 0;
    std::uint32_t length = 0;
    ReadInt32(reader, uid);
    ReadInt32(reader, length);
    if (reader.fail()) return false;
    record.uid = uid;
    record.bytes.clear();
    std::istream& stream = reader.stream();
    std::size_t remaining = length;
    // A length of 0 skips the loop and gives an empty record that still counts as read.
    while (remaining > 0) {
        // A length of 2.5 MiB is read as 1, 1 and 0.5 MiB; the buffer grows only after the
        // previous chunk has arrived whole.
        const std::size_t chunk = std::min(remaining, MeshRecordChunk);
        const std::size_t start = record.bytes.size();
        record.bytes.resize(start + chunk);
        stream.read(record.bytes.data() + start, std::streamsize(chunk));
        if (std::size_t(stream.gcount()) != chunk) {
            // Leave no half record behind for a caller that ignores the answer.
            stream.setstate(std::ios::failbit);
            record.bytes.clear();
            return false;
        }
        remaining -= chunk;
    }
    return !reader.fail();
}
