#pragma once
// The fields of a volume cache file (see VolumeCacheFile.h), read from a
// stream whole and checked before anything of a volume is touched. Kept
// apart from the volume so that the reading can be tried on any bytes.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>

#include <glm/vec3.hpp>

#include "foundation/text/String.h"
#include "volume/data/VoxelVector.h"

struct VolumeCacheContents {
    String name;
    String hash;
    glm::ivec3 dimensions{0};
    glm::dvec3 spacing{0.0};
    std::array<glm::dvec3, 3> triples{};
    VoxelVector voxels;
    std::uint32_t pixelType = 0;
    std::uint32_t pixelFormat = 0;
    std::uint32_t internalFormat = 0;
    std::int32_t levelCount = 0;
    double minimum = 0.0;
    double maximum = 0.0;
};

// The fields after the version, from a stream of fileSize bytes in all;
// empty at the first one missing or unusable, with a log line ("Volume
// cache: " and the reason) where the reason is more than a short read.
// Nothing is allocated for the voxels before the file's bytes are known to
// be able to hold them. Throws nothing: an exception from below (memory
// running out for a volume rightly claimed) is logged and gives empty.
std::optional<VolumeCacheContents> ReadVolumeCacheContents(std::istream& stream, std::uint64_t fileSize);
