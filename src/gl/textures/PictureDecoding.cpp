#include "gl/textures/PictureDecoding.h"

#include <SOIL/SOIL.h>

#include <cstdio>
// After <cstdio>: the header uses FILE without including it.
#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/logging/Log.h"
#include "gl/textures/GLFormats.h"
#include "gl/textures/PictureFileCheck.h"

namespace {

// The least GL_MAX_TEXTURE_SIZE of an OpenGL 4.1 or later driver.
constexpr std::uint32_t kLeastTextureLimit = 16384;

// A picture file is read whole before it is checked; the largest picture a
// texture takes, 16384 x 16384 RGBA stored raw, is 1 GB.
constexpr std::uint64_t kLargestPictureFile = std::uint64_t(1) << 30;

DecodedPicture Refused(std::string reason) {
    DecodedPicture picture;
    picture.refusal = std::move(reason);
    return picture;
}

// libjpeg reports fatal errors through a callback that must not return:
// it jumps back to the decoding call, which owns nothing that needs a
// destructor between the setjmp and the end of the decoding.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

void JpegFailed(j_common_ptr decoder) {
    auto* errors = reinterpret_cast<JpegErrors*>(decoder->err);
    (*decoder->err->format_message)(decoder, errors->message);
    std::longjmp(errors->back, 1);
}

void JpegWarning(j_common_ptr, int) {}

// RGBA by libjpeg, in memory from malloc as the loader's own pictures are, so
// that one deleter frees both; null with the reason in `message`.
unsigned char* DecodeWithLibjpeg(const unsigned char* bytes, std::size_t size, int& width, int& height,
                                 char (&message)[JMSG_LENGTH_MAX]) {
    jpeg_decompress_struct decoder;
    JpegErrors errors;
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFailed;
    errors.manager.emit_message = JpegWarning;
    errors.message[0] = '\0';
    unsigned char* volatile pixels = nullptr;
    if (setjmp(errors.back)) {
        std::free(pixels);
        jpeg_destroy_decompress(&decoder);
        std::memcpy(message, errors.message, sizeof message);
        return nullptr;
    }
    jpeg_create_decompress(&decoder);
    jpeg_mem_src(&decoder, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&decoder, TRUE);
    decoder.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&decoder);
    const std::size_t rowBytes = std::size_t(decoder.output_width) * 4;
    pixels = static_cast<unsigned char*>(std::malloc(rowBytes * decoder.output_height));
    if (!pixels) {
        jpeg_destroy_decompress(&decoder);
        std::snprintf(message, sizeof message, "out of memory");
        return nullptr;
    }
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW row = pixels + rowBytes * decoder.output_scanline;
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    width = int(decoder.output_width);
    height = int(decoder.output_height);
    jpeg_destroy_decompress(&decoder);
    return pixels;
}

DecodedPicture DecodeJpeg(std::span<const unsigned char> bytes) {
    DecodedPicture picture;
    char message[JMSG_LENGTH_MAX] = {};
    picture.pixels.reset(DecodeWithLibjpeg(bytes.data(), bytes.size(), picture.width, picture.height, message));
    if (!picture) picture.refusal = std::string("libjpeg cannot decode it: ") + message;
    return picture;
}

// The same picture with the version 4 header that the loader knows: the
// version 5 header's last 16 bytes (colour profile and intent) dropped and
// the offset of the pixels moved up by as much.
std::vector<unsigned char> AsBmpVersion4(std::span<const unsigned char> bytes) {
    constexpr std::size_t version4End = 14 + 108, version5End = 14 + 124, dropped = version5End - version4End;
    std::vector<unsigned char> copy(bytes.begin(), bytes.begin() + version4End);
    copy.insert(copy.end(), bytes.begin() + version5End, bytes.end());
    auto put32 = [&copy](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) copy[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    auto get32 = [&bytes](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
               std::uint32_t(bytes[at + 3]) << 24;
    };
    put32(2, std::uint32_t(copy.size()));
    const std::uint32_t offset = get32(10);
    put32(10, offset >= version5End ? offset - std::uint32_t(dropped) : std::uint32_t(version4End));
    put32(14, 108);
    return copy;
}

DecodedPicture DecodeWithLoader(std::span<const unsigned char> bytes) {
    DecodedPicture picture;
    int channels = 0;
    std::lock_guard hold(PictureLoaderLock());
    picture.pixels.reset(SOIL_load_image_from_memory(bytes.data(), int(bytes.size()), &picture.width,
                                                     &picture.height, &channels, SOIL_LOAD_RGBA));
    if (!picture) picture.refusal = std::string("the picture loader cannot decode it: ") + SOIL_last_result();
    return picture;
}

}  // namespace

void DecodedPicture::FreeDecoded::operator()(unsigned char* pixels) const { SOIL_free_image_data(pixels); }

std::mutex& PictureLoaderLock() {
    static std::mutex lock;
    return lock;
}

std::uint32_t PictureSizeLimit() {
    const int limit = GL::GetMaxTextureSize();
    return limit > 0 ? std::uint32_t(limit) : kLeastTextureLimit;
}

DecodedPicture DecodePictureBytes(std::span<const unsigned char> bytes, std::uint32_t sizeLimit) {
    const PictureFileCheck check = CheckPictureFile(bytes, sizeLimit);
    if (!check.Accepted()) return Refused(check.refusal);
    // Every JPEG goes to libjpeg: the loader's own JPEG decoder reads past
    // its buffers on damaged files, and libjpeg reads the progressive and
    // arithmetic-coded ones it refuses.
    if (check.needsLibjpeg || check.format == PictureFormat::Jpeg) return DecodeJpeg(bytes);
    if (check.bmpVersion5) {
        const std::vector<unsigned char> version4 = AsBmpVersion4(bytes);
        return DecodeWithLoader(version4);
    }
    DecodedPicture picture = DecodeWithLoader(bytes);
    // The loader's answer must be the picture the header announced.
    if (picture && (std::uint32_t(picture.width) != check.width || std::uint32_t(picture.height) != check.height))
        return Refused("the picture loader decoded another size than the header's");
    return picture;
}

DecodedPicture DecodePicture(const std::string& nativePath) {
    std::ifstream file(nativePath, std::ios::binary | std::ios::ate);
    if (!file.is_open()) return Refused("the file cannot be opened");
    const std::streamoff size = file.tellg();
    if (size < 0) return Refused("the file cannot be read");
    if (std::uint64_t(size) > kLargestPictureFile) return Refused("the file is larger than any picture a texture takes");
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), size);
    // A file that shrank since its size was taken gives what it still holds.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return DecodePictureBytes(bytes, PictureSizeLimit());
}

void LogPictureRefusal(const std::string& path, const DecodedPicture& picture) {
    Log("Picture Refused: " + path + " (" + picture.refusal + ")");
}

void PremultiplyAlpha(DecodedPicture& picture) {
    if (!picture) return;
    unsigned char* pixels = picture.pixels.get();
    const std::size_t count = std::size_t(picture.width) * std::size_t(picture.height);
    // Whole pixels at a time, so that the compiler can work on many at once.
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char* pixel = pixels + 4 * i;
        const std::uint32_t alpha = pixel[3];
        pixel[0] = static_cast<unsigned char>((pixel[0] * alpha + 128) >> 8);
        pixel[1] = static_cast<unsigned char>((pixel[1] * alpha + 128) >> 8);
        pixel[2] = static_cast<unsigned char>((pixel[2] * alpha + 128) >> 8);
    }
}
