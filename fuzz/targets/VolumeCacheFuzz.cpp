// Volume cache files, through the reading of their fields (the version
// first, as the reader takes it).
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "foundation/codec/CompressedBuffer.h"
#include "support/FuzzSupport.h"
#include "volume/data/VolumeCacheContents.h"

// Reads the input as a volume cache held in memory and checks that whatever is accepted agrees
// with itself: positive dimensions, one float per voxel, and a voxel size that the input could
// have inflated to.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(fuzzsupport::Text(data, size)), std::ios::binary);
    std::int32_t version = 0;
    if (!in.read(reinterpret_cast<char*>(&version), sizeof version)) return 0;
    const std::optional<VolumeCacheContents> contents = ReadVolumeCacheContents(in, size);
    if (!contents) return 0;
    const glm::ivec3 d = contents->dimensions;
    if (d.x <= 0 || d.y <= 0 || d.z <= 0) fuzzsupport::Broken("a read cache has positive dimensions");
    // Each side is widened before multiplying: 2048 * 2048 * 2048 is 2^33, which does not fit in
    // 32 bits.
    const std::uint64_t count = std::uint64_t(d.x) * std::uint64_t(d.y) * std::uint64_t(d.z);
    if (contents->voxels.size() != count) fuzzsupport::Broken("a read cache holds one float per voxel");
    if (!InflatedSizePossible(size, count * sizeof(float)))
        fuzzsupport::Broken("a read cache's voxels could come out of the bytes present");
    return 0;
}
