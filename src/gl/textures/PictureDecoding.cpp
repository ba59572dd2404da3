#include "gl/textures/PictureDecoding.h"

#include <SOIL/SOIL.h>

#include <cstddef>
#include <cstdint>

void DecodedPicture::FreeDecoded::operator()(unsigned char* pixels) const { SOIL_free_image_data(pixels); }

std::mutex& PictureLoaderLock() {
    static std::mutex lock;
    return lock;
}

DecodedPicture DecodePicture(const std::string& nativePath) {
    DecodedPicture picture;
    int channels = 0;
    std::lock_guard hold(PictureLoaderLock());
    picture.pixels.reset(SOIL_load_image(nativePath.c_str(), &picture.width, &picture.height, &channels,
                                         SOIL_LOAD_RGBA));
    return picture;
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
