/*
 * Judges a picture file from its bytes alone, before a decoder sees it or memory for its pixels is
 * taken. CheckPictureFile picks a reader by the leading bytes; the reader takes width and height
 * from the header and works out the most pixels the remaining bytes could stand for. CheckSize
 * then compares the two, so a tiny file cannot claim a huge picture. The bounds are generous on
 * purpose: passing them does not prove the data complete. Readers rely on the signature test made
 * before them, and every refusal carries a reason for the log.
 */
#include "gl/textures/PictureFileCheck.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Bytes = std::span<const unsigned char>;

// These four readers do not test bounds: the caller must know that the 2 or 4 bytes at `at` exist.
// The bytes 01 40 read as 320 by Be16 and as 16385 by Le16.
std::uint32_t Le16(Bytes b, std::size_t at) { return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8; }
std::uint32_t Be16(Bytes b, std::size_t at) { return std::uint32_t(b[at]) << 8 | std::uint32_t(b[at + 1]); }
std::uint32_t Le32(Bytes b, std::size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }
std::uint32_t Be32(Bytes b, std::size_t at) { return Be16(b, at) << 16 | Be16(b, at + 2); }

bool StartsWith(Bytes b, std::string_view magic) {
    // The length is compared first, so a file shorter than the signature is never read past its
    // end.
    return b.size() >= magic.size() && std::memcmp(b.data(), magic.data(), magic.size()) == 0;
}

std::string Number(std::uint64_t value) { return std::to_string(value); }

// Works on a copy of the check, so the format and any size read so far stay in the refused result.
PictureFileCheck Refuse(PictureFileCheck check, std::string reason) {
    check.refusal = std::move(reason);
    return check;
}

const std::string kTruncated = "the file ends before the picture's data does";

// The size limits every format shares; `pixelsHeld` is the most pixels the
// file's bytes could decode to, whatever the coding.
PictureFileCheck CheckSize(PictureFileCheck check, std::uint32_t limit, std::uint64_t pixelsHeld,
                           std::size_t fileSize) {
    // Readers may arrive here with a width of 0, which is why those that divide by a row size
    // raise the width to 1 beforehand.
    if (check.width == 0 || check.height == 0) return Refuse(check, "the picture has no pixels");
    if (check.width > limit || check.height > limit)
        return Refuse(check, Number(check.width) + " x " + Number(check.height) + " is larger than the texture limit of " +
                                 Number(limit));
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass.
    if (std::uint64_t(check.width) * check.height > pixelsHeld)
        return Refuse(check, "the header claims " + Number(check.width) + " x " + Number(check.height) +
                                 " pixels, more than the file's " + Number(fileSize) + " bytes can hold");
    return check;
}

PictureFileCheck CheckBmp(Bytes b, std::uint32_t limit) {
    PictureFileCheck check;
    check.format = PictureFormat::Bmp;
    // 14 bytes of file header and the smallest info header, 12 bytes, cover every read up to the
    // bit count at 24.
    if (b.size() < 26) return Refuse(check, kTruncated);
    const std::uint32_t offset = Le32(b, 10);
    const std::uint32_t headerSize = Le32(b, 14);
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    if (headerSize == 12) {
        check.width = Le16(b, 18);
        check.height = Le16(b, 20);
        bits = Le16(b, 24);
    } else if (headerSize == 40 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
        // Covers the fields read below and, for a 124-byte header, the 138 bytes that
        // AsBmpVersion4 later copies and skips without testing again.
        if (b.size() < 14 + std::size_t(headerSize)) return Refuse(check, kTruncated);
        const auto width = std::int32_t(Le32(b, 18));
        const auto height = std::int32_t(Le32(b, 22));
        // A negative height is a picture stored top row first.
        if (width <= 0 || height == 0 || height == INT32_MIN) return Refuse(check, "the picture has no pixels");
        check.width = std::uint32_t(width);
        // INT32_MIN was refused above because its negation does not fit in an int32.
        check.height = std::uint32_t(height < 0 ? -height : height);
        bits = Le16(b, 28);
        compression = Le32(b, 30);
        check.bmpVersion5 = headerSize == 124;
    } else {
        return Refuse(check, "a BMP header of " + Number(headerSize) + " bytes is no kind the loader reads");
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Refuse(check, "a BMP of " + Number(bits) + " bits per pixel is no kind the loader reads");
    // Methods 0 (plain) and 3 (bit masks) both store rows of fixed length, which the row count
    // below depends on.
    if (compression != 0 && compression != 3)
        return Refuse(check, "a compressed BMP (method " + Number(compression) + ") is no kind the loader reads");
    // An offset that points into the headers is raised to their end, so header bytes are not
    // counted as pixels.
    const std::uint64_t start = std::max<std::uint64_t>(offset, 14 + std::uint64_t(headerSize));
    if (start >= b.size()) return Refuse(check, kTruncated);
    // Rows are padded to four bytes, but a writer may leave the padding of
    // the last row out.
    const std::uint64_t available = b.size() - start;
    // Rounds the row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes. With 21 bytes available that is one full row and 9 bytes over, counted as a
    // second row, so a 3 x 2 picture passes. The width of at least 1 keeps the divisor from being
    // 0.
    const std::uint64_t rowBytes = (std::uint64_t(std::max<std::uint32_t>(check.width, 1)) * bits + 31) / 32 * 4;
    const std::uint64_t rows = available / rowBytes + (available % rowBytes ? 1 : 0);
    const std::uint64_t held = rows * check.width;
    return CheckSize(check, limit, held, b.size());
}

// Whether the PNG's picture data, its IDAT chunks in order, is one whole
// deflate stream. The picture library asserts (and so ends the program) on
// some damaged streams, so every stream is inflated here first, the output
// thrown away.
bool IsWholeDeflateStream(Bytes b, const std::vector<std::pair<std::size_t, std::uint32_t>>& chunks) {
    // Zeroed fields make zlib use its own allocator and start without input.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    std::array<unsigned char, 16384> sink{};
    int status = Z_OK;
    // Chunk borders mean nothing to deflate, so one stream state runs across all chunks, and a
    // code split between two of them continues in the next. CheckPng has already made sure that
    // each range lies in the file.
    for (const auto& [offset, length] : chunks) {
        stream.next_in = const_cast<unsigned char*>(b.data() + offset);
        stream.avail_in = length;
        while (stream.avail_in > 0 && status == Z_OK) {
            // The sink is offered afresh each round, so output of any length needs just these 16
            // KB.
            stream.next_out = sink.data();
            stream.avail_out = sink.size();
            status = inflate(&stream, Z_NO_FLUSH);
            if (status == Z_BUF_ERROR) status = Z_OK;  // no progress without more input
        }
        if (status != Z_OK) break;
    }
    inflateEnd(&stream);
    // Z_OK here means the chunks ran out before the stream ended. Z_STREAM_END also says that
    // zlib's check sum over the output matched.
    return status == Z_STREAM_END;
}

PictureFileCheck CheckPng(Bytes b, std::uint32_t limit) {
    PictureFileCheck check;
    check.format = PictureFormat::Png;
    // Skips the 8-byte signature that CheckPictureFile matched.
    std::size_t at = 8;
    bool sawHeader = false;
    std::uint64_t dataBytes = 0;
    std::vector<std::pair<std::size_t, std::uint32_t>> dataChunks;
    std::uint32_t bitsPerPixel = 0;
    while (true) {
        // `at` never passes the end, because each chunk is proved to fit before it is stepped
        // over; otherwise this unsigned subtraction would wrap to a huge number.
        if (b.size() - at < 8) return Refuse(check, kTruncated);
        const std::uint32_t length = Be32(b, at);
        const std::string_view type(reinterpret_cast<const char*>(b.data() + at + 4), 4);
        if (length > 0x7fffffffu) return Refuse(check, "a PNG chunk claims more than 2 GB");
        // The chunk's data and its check sum lie within the file.
        if (b.size() - at - 8 < std::uint64_t(length) + 4) return Refuse(check, kTruncated);
        if (!sawHeader) {
            // The fixed length of 13 together with the fit test above covers the header reads up
            // to at + 17.
            if (type != "IHDR" || length != 13) return Refuse(check, "the PNG does not begin with its header");
            check.width = Be32(b, at + 8);
            check.height = Be32(b, at + 12);
            const std::uint32_t depth = b[at + 16];
            const std::uint32_t colour = b[at + 17];
            // Grey 1, RGB 3, palette index 1, grey with alpha 2, RGBA 4; 0 marks a colour type
            // that does not exist.
            const std::uint32_t channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 3 ? 1 : colour == 4 ? 2
                                           : colour == 6                 ? 4
                                                                         : 0;
            if (channels == 0 || (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16))
                return Refuse(check, "the PNG's colour type " + Number(colour) + " and depth " + Number(depth) +
                                         " are no kind the loader reads");
            bitsPerPixel = channels * depth;
            sawHeader = true;
        } else if (type == "IDAT") {
            dataBytes += length;
            dataChunks.emplace_back(at + 8, length);
        } else if (type == "IEND") {
            break;
        }
        // Length, type and check sum take 4 bytes each around the data.
        at += 12 + std::size_t(length);
    }
    if (dataBytes == 0) return Refuse(check, "the PNG holds no picture data");
    // Deflate shrinks data at most 1032 to 1; each row carries a filter byte.
    const std::uint64_t rowBytes = 1 + (std::uint64_t(std::max<std::uint32_t>(check.width, 1)) * bitsPerPixel + 7) / 8;
    // For 100 x 100 RGBA at 8 bits a row is 401 bytes. 50 data bytes may inflate to 52624, which
    // is 131 rows, and pass; 30 may inflate to 31984, only 79 rows, and are refused.
    const std::uint64_t inflated = dataBytes * 1032 + 1024;
    const std::uint64_t held = inflated / rowBytes * check.width;
    check = CheckSize(check, limit, held, b.size());
    // Inflating is the costly step, so it runs only for a size that has already passed.
    if (check.Accepted() && !IsWholeDeflateStream(b, dataChunks))
        return Refuse(check, "the PNG's compressed picture data is damaged");
    return check;
}

// C4, C8 and CC lie in the frame range but mark Huffman tables, a reserved code and arithmetic
// conditioning.
bool IsStartOfFrame(unsigned char marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

PictureFileCheck CheckJpeg(Bytes b, std::uint32_t limit) {
    PictureFileCheck check;
    check.format = PictureFormat::Jpeg;
    // Starts on the 0xFF that is the third byte of the matched signature, the first marker after
    // the start of image.
    std::size_t at = 2;
    bool sawFrame = false;
    bool sawScan = false;
    std::uint64_t entropyBytes = 0;
    while (true) {
        // Markers may be preceded by any number of fill bytes.
        if (at >= b.size() || b[at] != 0xFF) return Refuse(check, kTruncated);
        while (at < b.size() && b[at] == 0xFF) ++at;
        if (at >= b.size()) return Refuse(check, kTruncated);
        const unsigned char marker = b[at++];
        if (marker == 0xD9) break;
        // These markers stand alone; reading a length after them would take the next marker's
        // bytes for one.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
        if (b.size() - at < 2) return Refuse(check, kTruncated);
        const std::uint32_t length = Be16(b, at);
        // The length counts its own two bytes, so less than 2 is impossible, and `at` can then
        // move by `length` without leaving the file.
        if (length < 2 || b.size() - at < length) return Refuse(check, kTruncated);
        if (IsStartOfFrame(marker)) {
            // Length, precision, height and width fill 7 bytes; at least one more has to follow,
            // for the component count.
            if (length < 8) return Refuse(check, "the JPEG's frame header is cut short");
            check.height = Be16(b, at + 3);
            check.width = Be16(b, at + 5);
            // The loader decodes baseline and extended Huffman frames; the
            // rest of what libjpeg reads goes to libjpeg.
            if (marker == 0xC2 || marker == 0xC9 || marker == 0xCA) check.needsLibjpeg = true;
            else if (marker != 0xC0 && marker != 0xC1)
                return Refuse(check, "lossless and hierarchical JPEGs are no kind the loaders read");
            sawFrame = true;
        }
        at += length;
        if (marker != 0xDA) continue;
        if (!sawFrame) return Refuse(check, "the JPEG's data comes before its frame header");
        sawScan = true;
        // The coded data runs to the next marker that is neither a stuffed
        // 0xFF nor a restart.
        const std::size_t dataStart = at;
        while (true) {
            // When `at` stands at the end, the search covers 0 bytes and finds nothing, which ends
            // in the refusal below.
            const unsigned char* next = static_cast<const unsigned char*>(
                std::memchr(b.data() + at, 0xFF, b.size() - at));
            if (!next) return Refuse(check, kTruncated);
            at = std::size_t(next - b.data());
            if (at + 1 >= b.size()) return Refuse(check, kTruncated);
            const unsigned char following = b[at + 1];
            if (following == 0x00 || (following >= 0xD0 && following <= 0xD7)) {
                at += 2;
                continue;
            }
            // Moves by one byte, not two, since the second 0xFF may itself begin the marker.
            if (following == 0xFF) {
                ++at;
                continue;
            }
            break;
        }
        // `at` is left on the marker's 0xFF, where the outer loop expects it. Sums over all scans,
        // as a progressive picture has several.
        entropyBytes += at - dataStart;
    }
    if (!sawScan) return Refuse(check, "the JPEG holds no picture data");
    // Every 8 x 8 block of the first component costs at least one coded bit.
    const std::uint64_t blocksHeld = (entropyBytes + 1) * 8;
    const std::uint64_t blocksWide = (std::uint64_t(std::max<std::uint32_t>(check.width, 1)) + 7) / 8;
    const std::uint64_t held = blocksHeld / blocksWide * 8 * check.width;
    return CheckSize(check, limit, held, b.size());
}

PictureFileCheck CheckTiff(Bytes b, std::uint32_t limit) {
    PictureFileCheck check;
    check.format = PictureFormat::Tiff;
    // CheckPictureFile matched "II" or "MM", so the first letter settles the byte order of every
    // later number.
    const bool little = b[0] == 'I';
    auto u16 = [&](std::size_t at) { return little ? Le16(b, at) : Be16(b, at); };
    auto u32 = [&](std::size_t at) { return little ? Le32(b, at) : Be32(b, at); };
    if (b.size() < 8) return Refuse(check, kTruncated);
    const std::uint64_t directory = u32(4);
    // The directory offset is held in 64 bits, so adding to an offset near 2^32 cannot wrap past
    // this test.
    if (directory + 2 > b.size()) return Refuse(check, kTruncated);
    const std::uint32_t entries = u16(std::size_t(directory));
    if (directory + 2 + std::uint64_t(entries) * 12 > b.size()) return Refuse(check, kTruncated);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = std::size_t(directory) + 2 + std::size_t(i) * 12;
        const std::uint32_t tag = u16(entry);
        const std::uint32_t type = u16(entry + 2);
        // SHORT values sit in the first two bytes of the value field.
        const std::uint32_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
        if (tag == 256) check.width = value;
        if (tag == 257) check.height = value;
    }
    // No bound is worked out from the data, hence the largest number. A TIFF is refused either
    // way, but one with an impossible size is refused for that reason first.
    check = CheckSize(check, limit, UINT64_MAX, b.size());
    if (!check.Accepted()) return check;
    return Refuse(check, "TIFF is no format the picture loader reads");
}

PictureFileCheck CheckPsd(Bytes b, std::uint32_t limit) {
    PictureFileCheck check;
    check.format = PictureFormat::Psd;
    // The header is 26 bytes long. Everything after it counts as picture data, so 100 more bytes
    // allow 6400 pixels of one channel.
    if (b.size() < 26) return Refuse(check, kTruncated);
    check.height = Be32(b, 14);
    check.width = Be32(b, 18);
    // Run-length coding packs at most 128 pixels of a channel in 2 bytes.
    return CheckSize(check, limit, std::uint64_t(b.size() - 26) * 64, b.size());
}

PictureFileCheck CheckDds(Bytes b, std::uint32_t limit) {
    PictureFileCheck check;
    check.format = PictureFormat::Dds;
    // 4 bytes of signature and a 124-byte header. A 256 x 256 picture then needs at least 32768
    // bytes more.
    if (b.size() < 128) return Refuse(check, kTruncated);
    check.height = Le32(b, 12);
    check.width = Le32(b, 16);
    // The tightest coding, DXT1, spends 8 bytes on 16 pixels.
    return CheckSize(check, limit, std::uint64_t(b.size() - 128) * 2, b.size());
}

// A decimal number at `at`, moved past; false without digits or past 2^31.
bool ReadDecimal(Bytes b, std::size_t& at, std::uint32_t& value) {
    const std::size_t start = at;
    // The loop stops at the first value past the limit, so the 64-bit number cannot overflow
    // however many digits follow. On failure `value` is left alone, though `at` may have moved.
    std::uint64_t number = 0;
    while (at < b.size() && b[at] >= '0' && b[at] <= '9' && number <= 0x7fffffff)
        number = number * 10 + (b[at++] - '0');
    if (at == start || number > 0x7fffffff) return false;
    value = std::uint32_t(number);
    return true;
}

// Moves `at` only on a match, so a chain of calls joined by || reads the parts in order and stops
// at the first that differs.
bool Expect(Bytes b, std::size_t& at, std::string_view text) {
    if (b.size() - at < text.size() || std::memcmp(b.data() + at, text.data(), text.size()) != 0) return false;
    at += text.size();
    return true;
}

PictureFileCheck CheckHdr(Bytes b, std::uint32_t limit) {
    PictureFileCheck check;
    check.format = PictureFormat::Hdr;
    // Header lines up to an empty one, then "-Y height +X width", the only
    // orientation the loader reads.
    std::size_t at = 0;
    while (true) {
        const unsigned char* end = static_cast<const unsigned char*>(std::memchr(b.data() + at, '\n', b.size() - at));
        if (!end) return Refuse(check, kTruncated);
        const std::size_t next = std::size_t(end - b.data()) + 1;
        // A line of length 1 is the newline alone.
        const bool empty = next - at == 1;
        at = next;
        if (empty) break;
    }
    if (!Expect(b, at, "-Y ") || !ReadDecimal(b, at, check.height) || !Expect(b, at, " +X ") ||
        !ReadDecimal(b, at, check.width))
        return Refuse(check, "the HDR picture's size line is no kind the loader reads");
    // Run-length coding packs at most 127 values of a channel in 2 bytes.
    return CheckSize(check, limit, std::uint64_t(b.size() - at) * 32, b.size());
}

// TGA has no signature, so plausible header fields have to do. The 18 bytes demanded here also
// cover CheckTga's fixed header reads.
bool LooksLikeTga(Bytes b) {
    if (b.size() < 18) return false;
    const unsigned char mapType = b[1];
    const unsigned char imageType = b[2];
    const unsigned char bits = b[16];
    return mapType <= 1 &&
           (imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 ||
            imageType == 11) &&
           (bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32);
}

PictureFileCheck CheckTga(Bytes b, std::uint32_t limit) {
    PictureFileCheck check;
    check.format = PictureFormat::Tga;
    check.width = Le16(b, 12);
    check.height = Le16(b, 14);
    // The loader copies a colour map entry into four bytes on its stack: an
    // entry of another size than the format's own overruns it.
    const unsigned char entryBits = b[7];
    if (b[1] && entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32)
        return Refuse(check, "the TGA's colour map entries of " + Number(entryBits) + " bits are no kind the loader reads");
    // The loader skips the map's first entry index in bytes before reading
    // the map, and reads the map without looking for the file's end: the
    // skip and the whole map must lie in the file.
    const std::uint64_t mapBytes =
        b[1] ? std::uint64_t(Le16(b, 3)) + std::uint64_t(Le16(b, 5)) * ((entryBits + 7u) / 8u) : 0;
    // The header, then the identification text whose length is the first byte, then the map. With
    // no text and 256 map entries of 24 bits from index 0, the pixels start at 18 + 768 = 786.
    const std::uint64_t start = 18 + std::uint64_t(b[0]) + mapBytes;
    if (start >= b.size()) return Refuse(check, kTruncated);
    const std::uint64_t available = b.size() - start;
    const std::uint64_t pixelBytes = (b[16] + 7u) / 8u;
    // A run-length packet holds at most 128 pixels in a byte and a pixel.
    const bool runLength = b[2] >= 9;
    // The added 128 makes up for the division rounding down. 40 bytes at 24 bits give 10 packets,
    // so 1408 pixels; stored raw they give 13.
    const std::uint64_t held = runLength ? available / (1 + pixelBytes) * 128 + 128 : available / pixelBytes;
    return CheckSize(check, limit, held, b.size());
}

}  // namespace

const char* PictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Unknown: return "unknown";
        case PictureFormat::Bmp: return "BMP";
        case PictureFormat::Png: return "PNG";
        case PictureFormat::Jpeg: return "JPEG";
        case PictureFormat::Tga: return "TGA";
        case PictureFormat::Tiff: return "TIFF";
        case PictureFormat::Psd: return "PSD";
        case PictureFormat::Dds: return "DDS";
        case PictureFormat::Hdr: return "HDR";
    }
    // Reached only by a value that is none of the enumerators.
    return "unknown";
}

PictureFileCheck CheckPictureFile(std::span<const unsigned char> bytes, std::uint32_t sizeLimit) {
    if (bytes.empty()) return Refuse({}, "the file is empty");
    if (StartsWith(bytes, "BM")) return CheckBmp(bytes, sizeLimit);
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return CheckPng(bytes, sizeLimit);
    if (StartsWith(bytes, "\xFF\xD8\xFF")) return CheckJpeg(bytes, sizeLimit);
    // The lengths are given because a zero byte would end the literal early: "MM\0*" would shrink
    // to "MM" and match far more files.
    if (StartsWith(bytes, std::string_view("II*\0", 4)) || StartsWith(bytes, std::string_view("MM\0*", 4)))
        return CheckTiff(bytes, sizeLimit);
    if (StartsWith(bytes, "8BPS")) return CheckPsd(bytes, sizeLimit);
    if (StartsWith(bytes, "DDS ")) return CheckDds(bytes, sizeLimit);
    if (StartsWith(bytes, "#?RADIANCE\n") || StartsWith(bytes, "#?RGBE\n")) return CheckHdr(bytes, sizeLimit);
    // Comes last because it is the loosest test; ahead of the others it could claim files that
    // carry a real signature.
    if (LooksLikeTga(bytes)) return CheckTga(bytes, sizeLimit);
    return Refuse({}, "the file is no picture of a format the loader reads");
}
