#pragma once
// Reference-data files for the loader tests: the tiny phantom's files in a
// working directory of the test's own, damaged on request, and small files
// written record by record with a file's key material.
#include <gtest/gtest.h>

#include <Poco/BinaryWriter.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "anatomy/reference/ReferenceDataFile.h"
#include "anatomy/support/PhantomManifest.h"
#include "foundation/codec/EncryptedFile.h"
#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "support/WorkingDirectoryScope.h"

namespace referencefiles {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The phantom's copy of a data file.
inline std::string PhantomFile(const std::string& name) {
    return ReadBytes(std::filesystem::path(phantom::Dir) / "Viewer" / "Data" / name);
}

// Places a file below the scope's "Viewer/Data/".
inline void PlaceFile(const testsupport::WorkingDirectoryScope& scope, const std::string& name,
                      const std::string& bytes) {
    WriteBytes(scope.Native("Viewer/Data/" + name), bytes);
}

// Writes a file of records with the key material, as the data files are made.
inline void WriteRecords(const testsupport::WorkingDirectoryScope& scope, const std::string& name,
                         const ReferenceFileKey& key, const std::function<void(Poco::BinaryWriter&)>& records) {
    std::filesystem::create_directories(scope.Native("Viewer/Data"));
    EncryptedFileWriter writer(String((scope.Path() / "Viewer" / "Data" / name).string()), ReferenceDataCipherName(),
                               key.passPhrase, key.salt);
    records(writer.GetWriter());
    ASSERT_TRUE(writer.Close());
}

// Ways a file goes wrong.
enum class Damage { OtherKey, Cut, FlippedByte, Empty };

inline const char* DamageName(Damage damage) {
    switch (damage) {
        case Damage::OtherKey: return "OtherFilesKey";
        case Damage::Cut: return "CutInHalf";
        case Damage::FlippedByte: return "FlippedByte";
        default: return "Empty";
    }
}

// The phantom's file damaged: another file's bytes (encrypted with its own
// key), the first half, one byte of the middle flipped, or nothing.
inline std::string Damaged(const std::string& name, Damage damage) {
    std::string bytes = PhantomFile(name);
    switch (damage) {
        case Damage::OtherKey: return PhantomFile(name == "Hierarchies.ykd" ? "BodyAreas.ykd" : "Hierarchies.ykd");
        case Damage::Cut: return bytes.substr(0, bytes.size() / 2);
        case Damage::FlippedByte: bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20); return bytes;
        default: return std::string();
    }
}

}  // namespace referencefiles
