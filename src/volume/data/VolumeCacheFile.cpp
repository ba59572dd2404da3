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
#include "volume/data/FileReplacement.h"

// Fields are stored as their in-memory bytes.
static_assert(std::endian::native == std::endian::little, "cache files are little-endian");

namespace {

constexpr std::int32_t CacheVersion = 1;

// Old files stored single-channel volumes in these formats; they are read as
// GL_RED with GL_R32F. The 4-bit formats were never written that way and stay.
constexpr std::array<std::uint32_t, 12> LegacyFormats = {
    GL_ALPHA,       GL_LUMINANCE,   GL_ALPHA8,    GL_ALPHA12,     GL_ALPHA16,      GL_LUMINANCE8,
    GL_LUMINANCE12, GL_LUMINANCE16, GL_INTENSITY, GL_INTENSITY8, GL_INTENSITY12, GL_INTENSITY16};

template <class T>
void Put(std::ostream& stream, const T& value) {
    stream.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

template <class T>
bool Get(std::istream& stream, T& value) {
    return static_cast<bool>(stream.read(reinterpret_cast<char*>(&value), sizeof(T)));
}

template <class Vector>
void PutVector(std::ostream& stream, const Vector& vector) {
    for (int i = 0; i < Vector::length(); ++i) Put(stream, vector[i]);
}

template <class Vector>
bool GetVector(std::istream& stream, Vector& vector) {
    for (int i = 0; i < Vector::length(); ++i)
        if (!Get(stream, vector[i])) return false;
    return true;
}

bool GetString(std::istream& stream, String& text) {
    text.ReadFromStream(stream);
    return static_cast<bool>(stream);
}

// Everything a cache file holds, read whole before the volume is touched.
struct CacheContents {
    String name;
    String hash;
    glm::ivec3 dimensions{0};
    glm::dvec3 spacing{0.0};
    BasicVolumeTexture::StoredTriples triples{};
    VoxelVector voxels;
    std::uint32_t pixelType = 0;
    std::uint32_t pixelFormat = 0;
    std::uint32_t internalFormat = 0;
    std::int32_t levelCount = 0;
    double minimum = 0.0;
    double maximum = 0.0;
};

// The voxel count of positive dimensions; 0 for any other.
std::uint64_t VoxelCount(const glm::ivec3& dimensions) {
    if (dimensions.x <= 0 || dimensions.y <= 0 || dimensions.z <= 0) return 0;
    return std::uint64_t(dimensions.x) * std::uint64_t(dimensions.y) * std::uint64_t(dimensions.z);
}

// The voxel block into count voxels; fileSize bounds what the block may
// claim. A block whose stored size is exactly the voxels' (every file the
// program writes) inflates straight into them, so a large volume's memory is
// written once. Any other block goes through CompressedBuffer, and the first
// count floats of what it inflates to are taken. A block that failed to
// compress (-1) or inflates short cannot supply the voxels: false, rather
// than voxels of zeros.
bool ReadVoxels(std::istream& stream, std::uint64_t count, std::uint64_t fileSize, VoxelVector& voxels) {
    const std::uint64_t bytes = count * sizeof(float);
    if (bytes > std::numeric_limits<std::uint32_t>::max()) return false;
    const std::streampos start = stream.tellg();
    std::int32_t compressed = 0;
    std::uint32_t uncompressed = 0;
    if (!Get(stream, compressed) || !Get(stream, uncompressed)) return false;
    const std::uint64_t remaining = fileSize - std::uint64_t(stream.tellg());
    if (compressed > 0 && uncompressed == bytes && std::uint64_t(compressed) <= remaining) {
        std::vector<std::uint8_t> source(static_cast<std::size_t>(compressed));
        if (!stream.read(reinterpret_cast<char*>(source.data()), compressed)) return false;
        voxels.resize(count);
        std::uint32_t length = std::uint32_t(bytes);
        return ZlibUncompress(source.data(), std::uint32_t(compressed), reinterpret_cast<std::uint8_t*>(voxels.data()),
                              length) &&
               length == bytes;
    }
    stream.seekg(start);
    const CompressedBuffer block(stream);
    if (!stream || block.Bytes().size() < bytes) return false;
    voxels.resize(count);
    std::memcpy(voxels.data(), block.Bytes().data(), bytes);
    return true;
}

// The fields after the version; empty at the first one missing or unusable.
std::optional<CacheContents> ReadContents(std::istream& stream, std::uint64_t fileSize) {
    CacheContents c;
    if (!GetString(stream, c.name) || !GetString(stream, c.hash) || !GetVector(stream, c.dimensions))
        return std::nullopt;
    const std::uint64_t count = VoxelCount(c.dimensions);
    if (count == 0) {
        Log("Volume cache: dimensions not positive");
        return std::nullopt;
    }
    if (!GetVector(stream, c.spacing)) return std::nullopt;
    for (glm::dvec3& triple : c.triples)
        if (!GetVector(stream, triple)) return std::nullopt;
    if (!ReadVoxels(stream, count, fileSize, c.voxels)) {
        Log("Volume cache: the voxel block does not hold the volume");
        return std::nullopt;
    }
    if (!Get(stream, c.pixelType) || !Get(stream, c.pixelFormat) || !Get(stream, c.internalFormat) ||
        !Get(stream, c.levelCount) || !Get(stream, c.minimum) || !Get(stream, c.maximum))
        return std::nullopt;
    if (std::find(LegacyFormats.begin(), LegacyFormats.end(), c.pixelFormat) != LegacyFormats.end()) {
        c.pixelFormat = GL_RED;
        c.internalFormat = GL_R32F;
    }
    return c;
}

void Commit(BasicVolumeTexture& volume, CacheContents&& c) {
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
    Get(stream, version);
    if (version != CacheVersion) return false;
    std::optional<CacheContents> contents = ReadContents(stream, std::uint64_t(std::max<std::streamoff>(fileSize, 0)));
    if (!contents) {
        Log("Volume cache cannot be read: " + path);
        return false;
    }
    Commit(*volume, std::move(*contents));
    return true;
}
