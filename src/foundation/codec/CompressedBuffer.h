#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

// Whole-block zlib compression at level 9 (zlib stream format, one call per
// block; CompressBytes and CompressedBuffer deflate blocks above 4 MiB in
// pieces on several threads, still as one zlib stream). Null pointers and
// zero lengths fail silently; zlib failures are logged through LogZlibError.
[[nodiscard]] bool ZlibCompress(const uint8_t* source, uint32_t sourceLength, uint8_t* destination,
                                uint32_t& destinationLength);
[[nodiscard]] bool ZlibUncompress(const uint8_t* source, uint32_t sourceLength, uint8_t* destination,
                                  uint32_t& destinationLength);

[[nodiscard]] bool CompressBytes(const std::vector<uint8_t>& input, std::vector<uint8_t>& output);
// Fails when the block inflates to more than uncompressedSize bytes; a
// smaller block is returned at its real size.
[[nodiscard]] bool UncompressBytes(const std::vector<uint8_t>& input, std::vector<uint8_t>& output,
                                   uint32_t uncompressedSize);

void LogZlibError(int code);

// Deflate cannot expand data by more than this factor (one 258-byte match
// per two bits), so a stored uncompressed size beyond it is corrupt.
inline constexpr uint64_t MaxDeflateRatio = 1032;

// Whether compressedSize bytes of zlib stream can inflate to
// uncompressedSize bytes at all: the check to make before allocating what a
// stored size claims.
[[nodiscard]] constexpr bool InflatedSizePossible(uint64_t compressedSize, uint64_t uncompressedSize) {
    // uncompressedSize <= compressedSize * MaxDeflateRatio, without overflow.
    return compressedSize > 0 &&
           uncompressedSize / MaxDeflateRatio + (uncompressedSize % MaxDeflateRatio != 0) <= compressedSize;
}

// A block stored as: int32 compressed size (-1 when compression failed),
// uint32 uncompressed size, then the zlib stream; little-endian, packed.
class CompressedBuffer {
public:
    // Compresses size bytes at data; a failure leaves the bytes empty and
    // the compressed size -1, which Write stores as such.
    CompressedBuffer(const void* data, size_t size);
    // Reads the stored form and inflates it: the bytes are then the
    // uncompressed block, or empty when anything about it was wrong.
    explicit CompressedBuffer(std::istream& stream);

    [[nodiscard]] bool Write(std::ostream& stream) const;

    int32_t CompressedSize() const { return compressedSize_; }
    uint32_t UncompressedSize() const { return uncompressedSize_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    void Read(std::istream& stream);

    int32_t compressedSize_ = -1;
    uint32_t uncompressedSize_ = 0;
    std::vector<uint8_t> bytes_;
};
