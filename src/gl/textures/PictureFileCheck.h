#pragma once
// What a picture file's own bytes say about it, read before the picture
// loader sees them. The loader trusts the width and height in a header and
// multiplies them in 32 bits, so a few hundred hostile bytes claiming a huge
// picture end in a wild write; this check refuses such a file first: a
// picture wider or taller than the texture limit, a header that claims more
// pixels than the file's bytes can hold, and a file cut short before its
// picture's data ends. Pure: the bytes in, the answer out, on any thread.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

enum class PictureFormat { Unknown, Bmp, Png, Jpeg, Tga, Tiff, Psd, Dds, Hdr };

// "BMP", "PNG", ...
const char* PictureFormatName(PictureFormat format);

struct PictureFileCheck {
    PictureFormat format = PictureFormat::Unknown;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // A JPEG coded progressively (or arithmetically): the picture loader
    // cannot decode it, libjpeg can.
    bool needsLibjpeg = false;
    // A BMP with the version 5 header, which the picture loader does not
    // know; the same picture with the version 4 header is read.
    bool bmpVersion5 = false;
    // Empty when the file may go to a decoder; else why it may not, in a
    // few words for the log.
    std::string refusal;

    bool Accepted() const { return refusal.empty(); }
};

// The check of a whole file's bytes against the largest width and height a
// texture may have.
PictureFileCheck CheckPictureFile(std::span<const unsigned char> bytes, std::uint32_t sizeLimit);
