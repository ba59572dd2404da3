#pragma once
// Picture files decoded by the picture loader, on any thread. The loader
// keeps the reason of its last failure in a variable of its own, so its
// calls are taken one at a time, under PictureLoaderLock. Every file's bytes
// pass CheckPictureFile first: the loader itself trusts what a header claims.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

struct DecodedPicture {
    struct FreeDecoded {
        void operator()(unsigned char* pixels) const;
    };
    std::unique_ptr<unsigned char, FreeDecoded> pixels;  // RGBA, rows as stored
    int width = 0;
    int height = 0;
    // Why there are no pixels, in a few words for the log; empty with pixels.
    std::string refusal;

    explicit operator bool() const { return pixels != nullptr; }
};

// Every call of the picture loader holds this lock.
std::mutex& PictureLoaderLock();

// The largest width and height a picture may have: the texture limit once a
// context has told it, else the least every OpenGL 4 driver offers.
std::uint32_t PictureSizeLimit();

// The file as RGBA; without pixels, and with the reason, when it is missing
// or no picture the loaders read. Progressive JPEGs, which the picture
// loader cannot decode, are decoded by libjpeg.
DecodedPicture DecodePicture(const std::string& nativePath);
// The same for a file's bytes already in memory.
DecodedPicture DecodePictureBytes(std::span<const unsigned char> bytes, std::uint32_t sizeLimit);

// The log line of a refused picture: "Picture Refused: " + path + " (" +
// reason + ")".
void LogPictureRefusal(const std::string& path, const DecodedPicture& picture);

// The picture's colours multiplied by its alpha, rounded as the loader's own
// premultiplying rounds.
void PremultiplyAlpha(DecodedPicture& picture);
