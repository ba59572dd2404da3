#pragma once
// The records of a body-area mesh archive ("Y" + n + ".zip.tiny"), inside
// its encrypted stream: a record count, then per record the uid of the
// element the mesh belongs to, a byte count and that many bytes of one VTK
// legacy poly-data file (binary ones hold NULs).
//
// Count and byte count come from the file, so nothing is reserved from
// them: a record's bytes are read in chunks of at most MeshRecordChunk as
// they arrive, and a record the stream cannot complete fails the read. A
// damaged archive thus costs at most the bytes it really holds, never the
// 4 GiB its lengths may claim.
#include <cstddef>
#include <cstdint>

#include <Poco/BinaryReader.h>

#include "foundation/text/String.h"

struct MeshArchiveRecord {
    std::uint32_t uid = 0;
    String bytes;
};

inline constexpr std::size_t MeshRecordChunk = std::size_t(1) << 20;

// False (and a failed reader) when the count did not arrive.
bool ReadMeshArchiveCount(Poco::BinaryReader& reader, std::uint32_t& count);
// Reads the next record into `record`, its bytes in bounded chunks. False (and a
// failed reader) when the stream ended or failed before the record was whole.
bool ReadMeshArchiveRecord(Poco::BinaryReader& reader, MeshArchiveRecord& record);
