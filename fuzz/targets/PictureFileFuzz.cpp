// Picture files as the "Image" tab, overlay drops and billboards read them:
// the header check first, then the decoders for what it lets through. A
// refused file never reaches a decoder, every refusal says why, and a
// decoded picture has the size its header announced, within the limit.
#include <cstdint>
#include <span>

#include "gl/textures/PictureDecoding.h"
#include "gl/textures/PictureFileCheck.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Small enough that an accepted picture costs the fuzzer little memory.
    constexpr std::uint32_t limit = 4096;
    const std::span<const unsigned char> bytes(data, size);
    const PictureFileCheck check = CheckPictureFile(bytes, limit);
    if (check.Accepted() && (check.width == 0 || check.height == 0 || check.width > limit || check.height > limit))
        fuzzsupport::Broken("an accepted picture has pixels within the limit");
    const DecodedPicture picture = DecodePictureBytes(bytes, limit);
    if (!picture) {
        if (picture.refusal.empty()) fuzzsupport::Broken("every refusal says why");
        return 0;
    }
    if (!check.Accepted()) fuzzsupport::Broken("a refused file never reaches a decoder");
    if (std::uint32_t(picture.width) != check.width || std::uint32_t(picture.height) != check.height)
        fuzzsupport::Broken("a decoded picture has its header's size");
    // The whole picture is there to be read.
    unsigned sum = 0;
    const unsigned char* pixels = picture.pixels.get();
    for (std::size_t i = 0; i < std::size_t(picture.width) * std::size_t(picture.height) * 4; i += 4093) sum += pixels[i];
    static_cast<void>(sum);
    return 0;
}
