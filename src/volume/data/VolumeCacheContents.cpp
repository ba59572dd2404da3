#include "volume/data/VolumeCacheContents.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <istream>
#include <limits>
#include <new>
#include <vector>

#include "foundation/codec/CompressedBuffer.h"
#include "foundation/logging/Log.h"

// Fields are stored as their in-memory bytes.
static_assert(std::endian::native == std::endian::little, "cache files are little-endian");

namespace {

// Old files stored single-channel volumes in these formats; they are read as
// GL_RED with GL_R32F. The 4-bit formats were never written that way and stay.
constexpr std::array<std::uint32_t, 12> LegacyFormats = {
    GL_ALPHA,       GL_LUMINANCE,   GL_ALPHA8,    GL_ALPHA12,     GL_ALPHA16,      GL_LUMINANCE8,
    GL_LUMINANCE12, GL_LUMINANCE16, GL_INTENSITY, GL_INTENSITY8, GL_INTENSITY12, GL_INTENSITY16};

template <class T>
bool Get(std::istream& stream, T& value) {
    return static_cast<bool>(stream.read(reinterpret_cast<char*>(&value), sizeof(T)));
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

// A block's uncompressed size is a uint32: no file holds more voxels.
constexpr std::uint64_t MaxVoxelCount = std::numeric_limits<std::uint32_t>::max() / sizeof(float);

// The voxel count of positive dimensions, or 0 for any other. Three int32
// dimensions multiply past 64 bits, and a count's bytes can wrap to a small
// number (0x40000000 x 0x40000000 x 4 voxels are 2^64 bytes, 0 in 64 bits)
// while the count is one no vector can hold: a product beyond what a block
// holds stops at MaxVoxelCount + 1 before either can wrap.
std::uint64_t VoxelCount(const glm::ivec3& dimensions) {
    if (dimensions.x <= 0 || dimensions.y <= 0 || dimensions.z <= 0) return 0;
    const std::uint64_t plane = std::uint64_t(dimensions.x) * std::uint64_t(dimensions.y);
    if (plane > MaxVoxelCount) return MaxVoxelCount + 1;
    return std::min(plane * std::uint64_t(dimensions.z), MaxVoxelCount + 1);
}

// The voxel block into count voxels (at most MaxVoxelCount); fileSize
// bounds what the block may claim. A block whose stored size is exactly the
// voxels' (every file the program writes) inflates straight into them, so a
// large volume's memory is written once; the voxels are allocated only for a
// block whose compressed bytes are present and can inflate that far. Any
// other block goes through CompressedBuffer, and the first count floats of
// what it inflates to are taken. A block that failed to compress (-1) or
// inflates short cannot supply the voxels: false, rather than voxels of
// zeros. Logs why it refused.
bool ReadVoxels(std::istream& stream, std::uint64_t count, std::uint64_t fileSize, VoxelVector& voxels) {
    const std::uint64_t bytes = count * sizeof(float);
    const std::streampos start = stream.tellg();
    std::int32_t compressed = 0;
    std::uint32_t uncompressed = 0;
    if (!Get(stream, compressed) || !Get(stream, uncompressed)) return false;
    const std::streamoff position = stream.tellg();
    const std::uint64_t remaining =
        position >= 0 && std::uint64_t(position) < fileSize ? fileSize - std::uint64_t(position) : 0;
    if (compressed > 0 && uncompressed == bytes && std::uint64_t(compressed) <= remaining) {
        if (!InflatedSizePossible(std::uint64_t(compressed), bytes)) {
            Log("Volume cache: " + String(compressed) + " compressed bytes cannot hold the " + String(bytes) +
                " bytes of voxels claimed");
            return false;
        }
        std::vector<std::uint8_t> source(static_cast<std::size_t>(compressed));
        if (!stream.read(reinterpret_cast<char*>(source.data()), compressed)) return false;
        voxels.resize(count);
        std::uint32_t length = std::uint32_t(bytes);
        return ZlibUncompress(source.data(), std::uint32_t(compressed), reinterpret_cast<std::uint8_t*>(voxels.data()),
                              length) &&
               length == bytes;
    }
    // Whatever else the block's sizes say, the voxels must come out of the
    // bytes the file has left.
    if (!InflatedSizePossible(remaining, bytes)) {
        Log("Volume cache: the " + String(remaining) + " bytes left in the file cannot hold the " + String(bytes) +
            " bytes of voxels claimed");
        return false;
    }
    stream.seekg(start);
    const CompressedBuffer block(stream);
    if (!stream || block.Bytes().size() < bytes) return false;
    voxels.resize(count);
    std::memcpy(voxels.data(), block.Bytes().data(), bytes);
    return true;
}

std::optional<VolumeCacheContents> ReadFields(std::istream& stream, std::uint64_t fileSize) {
    VolumeCacheContents c;
    if (!GetString(stream, c.name) || !GetString(stream, c.hash) || !GetVector(stream, c.dimensions))
        return std::nullopt;
    const std::uint64_t count = VoxelCount(c.dimensions);
    if (count == 0) {
        Log("Volume cache: dimensions not positive");
        return std::nullopt;
    }
    if (count > MaxVoxelCount) {
        Log("Volume cache: dimensions " + String(c.dimensions.x) + " x " + String(c.dimensions.y) + " x " +
            String(c.dimensions.z) + " are more voxels than a block holds");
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

}  // namespace

// The edge of the reading: whatever the standard library still throws on an
// input the checks above let through (memory running out for a volume the
// file rightly claims, a length beyond a container's reach) ends this file's
// reading only, as a refused file does. The caller then loads the volume
// another way, where the exception would have ended the task that asked.
std::optional<VolumeCacheContents> ReadVolumeCacheContents(std::istream& stream, std::uint64_t fileSize) {
    try {
        return ReadFields(stream, fileSize);
    } catch (const std::bad_alloc&) {
        Log("Volume cache: not enough memory for the volume");
    } catch (const std::exception& e) {
        Log("Volume cache: " + String(e.what()));
    }
    return std::nullopt;
}
