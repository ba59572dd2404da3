/*
 * Builds PNG files in memory with zlib doing the compression and checksums, and writes test
 * pictures to disc. MakePng lays out the rows, compresses them and wraps the results in chunks
 * through PutChunk. SaveReadBackPng first turns OpenGL's row order upside down and then uses
 * MakePng, so both ways share one encoder.
 */
#include "support/PngWriter.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>

namespace testsupport {

namespace {

// Most significant byte first, as PNG stores its numbers: 256 becomes 0, 0, 1, 0.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

// The length counts the data alone, while the checksum covers the kind and the data but not the
// length. `kind` must have four characters.
void PutChunk(std::vector<std::uint8_t>& out, const char* kind, const std::vector<std::uint8_t>& data) {
    PutBigEndian(out, std::uint32_t(data.size()));
    std::vector<std::uint8_t> body(kind, kind + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBigEndian(out, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

}  // namespace

std::vector<std::uint8_t> MakePng(int width, int height, const std::vector<Rgba>& pixels) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        // Each row starts with its filter byte, so a 2 x 2 picture gives 2 x (1 + 8) = 18 raw
        // bytes.
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[std::size_t(y) * width + x];
            raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
        }
    }
    // compressBound gives the worst case; compress2 then puts the real size in packedSize, and the
    // resize cuts off the unused tail.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9);
    packed.resize(packedSize);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    PutBigEndian(header, std::uint32_t(width));
    PutBigEndian(header, std::uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

bool SaveReadBackPng(const std::filesystem::path& path, int width, int height,
                     const std::vector<std::uint8_t>& bottomRowFirst) {
    // Checked before the file is opened, so too few pixels leave an existing file untouched.
    if (bottomRowFirst.size() < std::size_t(width) * height * 4) return false;
    std::vector<Rgba> pixels;
    pixels.reserve(std::size_t(width) * height);
    // Starts at the last stored row, the top of the picture. For 2 x 2 pixels the first one comes
    // from byte (1 x 2 + 0) x 4 = 8.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &bottomRowFirst[(std::size_t(y) * width + x) * 4];
            // Opaque, so the picture shows what the colour channels hold.
            pixels.push_back({p[0], p[1], p[2], 255});
        }
    const std::vector<std::uint8_t> png = MakePng(width, height, pixels);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(file);
}

std::filesystem::path PicturePath(const std::string& fileName) {
    namespace fs = std::filesystem;
    const char* scratch = std::getenv("VELKORA_TEST_SCRATCH");
    const fs::path folder = (scratch ? fs::path(scratch).parent_path() : fs::current_path()) / "pictures";
    // A folder that cannot be made is not reported here; it shows when the picture is written.
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder / fileName;
}

}  // namespace testsupport
