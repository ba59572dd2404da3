#include "volume/data/VolumeCacheFile.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>

#include "foundation/codec/CompressedBuffer.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "foundation/files/FileReplacement.h"
#include "volume/data/VolumeCacheContents.h"

// Fields are stored as their in-memory bytes.
static_assert(std::endian::native == std::endian::little, "cache files are little-endian");

namespace {

constexpr std::int32_t CacheVersion = 1;

template <class T>
void Put(std::ostream& stream, const T& value) {
    stream.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

template <class Vector>
void PutVector(std::ostream& stream, const Vector& vector) {
    for (int i = 0; i < Vector::length(); ++i) Put(stream, vector[i]);
}

static_assert(std::is_same_v<BasicVolumeTexture::StoredTriples, decltype(VolumeCacheContents::triples)>);

void Commit(BasicVolumeTexture& volume, VolumeCacheContents&& c) {
    volume.name = std::move(c.name);
    volume.SetKeptHash(c.hash);
    volume.dimensions = c.dimensions;
    volume.spacing = c.spacing;
    volume.SetStoredTriples(c.triples);
    volume.voxels.swap(c.voxels);
    volume.pixelType = c.pixelType;
    volume.pixelFormat = c.pixelFormat;
    volume.internalFormat = c.internalFormat;
    volume.levelCount = c.levelCount;
    volume.dataMinimum = c.minimum;
    volume.dataMaximum = c.maximum;
}

}  // namespace

bool WriteVolumeSet(const String& path, const BasicVolumeTexture::Pointer& volume) {
    if (!volume || volume->voxels.empty()) return false;
    const String hash = volume->GetHash();
    std::lock_guard guard(volume->Lock());
    const BasicVolumeTexture& v = *volume;
    const CompressedBuffer block(v.voxels.data(), v.voxels.size() * sizeof(float));
    const BasicVolumeTexture::StoredTriples triples = v.GetStoredTriples();
    const bool written = ReplaceFile(path, [&](const String& temporary) {
        std::ofstream stream(ToNativePath(temporary), std::ios::binary | std::ios::trunc);
        if (!stream) return false;
        Put(stream, CacheVersion);
        v.name.WriteToStream(stream);
        hash.WriteToStream(stream);
        PutVector(stream, v.dimensions);
        PutVector(stream, v.spacing);
        for (const glm::dvec3& triple : triples) PutVector(stream, triple);
        if (!block.Write(stream)) return false;
        Put(stream, v.pixelType);
        Put(stream, v.pixelFormat);
        Put(stream, v.internalFormat);
        Put(stream, v.levelCount);
        Put(stream, v.dataMinimum);
        Put(stream, v.dataMaximum);
        stream.close();
        return !stream.fail();
    });
    if (!written) Log("Volume cache not written: " + path);
    return written;
}

bool ReadVolumeSet(const String& path, const BasicVolumeTexture::Pointer& volume) {
    if (!volume) return false;
    std::lock_guard guard(volume->Lock());
    std::ifstream stream(ToNativePath(path), std::ios::binary | std::ios::ate);
    if (!stream) return false;
    const std::streamoff fileSize = stream.tellg();
    stream.seekg(0);
    std::int32_t version = 0;
    if (!stream.read(reinterpret_cast<char*>(&version), sizeof version)) {
        Log("Volume cache cannot be read: " + path + " (" + String(static_cast<long long>(fileSize)) +
            " bytes hold no version)");
        return false;
    }
    if (version != CacheVersion) {
        // Written by another version of the program: the volume is loaded
        // from its slices or DICOM files instead.
        Log("Volume cache cannot be read: " + path + " (version " + String(version) + ", this program reads version " +
            String(CacheVersion) + ")");
        return false;
    }
    // A file refused for any reason, memory for the volume it rightly claims
    // included, fails the read: the caller then loads the volume from its
    // slices or DICOM files instead.
    std::optional<VolumeCacheContents> contents =
        ReadVolumeCacheContents(stream, std::uint64_t(std::max<std::streamoff>(fileSize, 0)));
    if (!contents) {
        Log("Volume cache cannot be read: " + path);
        return false;
    }
    Commit(*volume, std::move(*contents));
    return true;
}
