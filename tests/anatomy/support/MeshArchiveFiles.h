#pragma once
// Body-area mesh archives for the loader's tests: the records of a real one
// read back, and archives written from chosen records, whole or damaged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "anatomy/reference/MeshArchiveRecords.h"
#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "foundation/codec/EncryptedFile.h"
#include "foundation/codec/EncryptedRecords.h"

namespace testsupport {

inline std::vector<MeshArchiveRecord> ReadMeshArchive(const String& path) {
    std::vector<MeshArchiveRecord> records;
    EncryptedFileReader file(path, ReferenceDataCipherName(), ElementsPassPhrase(), ElementsSalt());
    std::uint32_t count = 0;
    if (!ReadMeshArchiveCount(file.GetReader(), count)) return records;
    for (std::uint32_t i = 0; i < count; ++i) {
        MeshArchiveRecord record;
        if (!ReadMeshArchiveRecord(file.GetReader(), record)) break;
        records.push_back(std::move(record));
    }
    return records;
}

// How a written archive departs from a sound one.
struct ArchiveDamage {
    // The count written in place of the number of records; -1: the true one.
    std::int64_t count = -1;
    // The length written for the last record in place of its size; -1: the true one.
    std::int64_t lastLength = -1;
    // Bytes of the last record left out (the archive ends mid-record).
    std::size_t cutFromLast = 0;
};

inline bool WriteMeshArchive(const String& path, const std::vector<MeshArchiveRecord>& records,
                             const ArchiveDamage& damage = {}) {
    EncryptedFileWriter file(path, ReferenceDataCipherName(), ElementsPassPhrase(), ElementsSalt());
    Poco::BinaryWriter& out = file.GetWriter();
    WriteInt32(out, static_cast<std::uint32_t>(damage.count < 0 ? records.size() : damage.count));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const bool last = i + 1 == records.size();
        const std::string& bytes = records[i].bytes;
        WriteInt32(out, records[i].uid);
        WriteInt32(out, static_cast<std::uint32_t>(last && damage.lastLength >= 0 ? damage.lastLength
                                                                                   : std::int64_t(bytes.size())));
        out.writeRaw(bytes.data(), std::streamsize(last ? bytes.size() - std::min(bytes.size(), damage.cutFromLast)
                                                         : bytes.size()));
    }
    return file.Close();
}

}  // namespace testsupport
