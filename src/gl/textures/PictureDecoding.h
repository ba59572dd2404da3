#pragma once
// Picture files decoded by the picture loader, on any thread. The loader
// keeps the reason of its last failure in a variable of its own, so its
// calls are taken one at a time, under PictureLoaderLock.
#include <memory>
#include <mutex>
#include <string>

struct DecodedPicture {
    struct FreeDecoded {
        void operator()(unsigned char* pixels) const;
    };
    std::unique_ptr<unsigned char, FreeDecoded> pixels;  // RGBA, rows as stored
    int width = 0;
    int height = 0;

    explicit operator bool() const { return pixels != nullptr; }
};

// Every call of the picture loader holds this lock.
std::mutex& PictureLoaderLock();

// The file as RGBA; empty when it is no picture the loader reads.
DecodedPicture DecodePicture(const std::string& nativePath);

// The picture's colours multiplied by its alpha, rounded as the loader's own
// premultiplying rounds.
void PremultiplyAlpha(DecodedPicture& picture);
