#pragma once
// Encodes an OpenGL RGBA8 texture to H.264: the texture is registered with
// the GPU interop once per size, mapped for each frame, copied into the
// encoder session's next input buffer and encoded. The recorder makes one
// per recording, encodes its texture once per captured frame, takes the
// remaining packets at the end and destroys it.
//
// Threads: EncodeTexture and ReadTexture come from the thread whose OpenGL
// context owns the texture (the main thread). The recorder splits the work:
// ReadTexture on the main thread fills a frame of pixels, and EncodePixels
// and EndEncode run on its encoding thread. ReadTexture touches only the
// texture registry, EncodePixels and EndEncode only the session, so the two
// threads may use one encoder at once; each part is used by one thread at a
// time.
#include <cstdint>
#include <memory>
#include <vector>

#include "capture/encoderapi/CudaInterop.h"
#include "capture/encoderapi/NvEncodeApi.h"
#include "foundation/text/String.h"

// Asks hybrid-graphics drivers to run the process on the discrete card.
extern "C" __attribute__((visibility("default"))) int NvOptimusEnablementCuda;

// The text of a GPU interop or encoder creation failure.
class Exception {
public:
    explicit Exception(String message) : message_(std::move(message)) {}
    const String& Message() const { return message_; }

private:
    String message_;
};

// Nothing for cudaSuccess; otherwise raises Exception with
// "<context> (Error <status>: <error string>)".
void CheckCudaError(cudaError_t status, const char* context);

// The encoder library's name of a status; "Unknown error code" outside 0..25.
const char* NvEncStatusName(NVENCSTATUS status);

using EncodedPackets = std::vector<std::vector<std::uint8_t>>;

class TextureEncoder {
public:
    // A texture encoder with a session of the given size, or null when none
    // can be made (width and height must not both be 0). Bitrate in bits per
    // second.
    static TextureEncoder* Create(std::int64_t bitrate, std::int32_t width, std::int32_t height);
    // Encodes a GL_TEXTURE_2D with GL_RGBA8 storage, row 0 as the top row;
    // a new size starts a new session, dropping the old one's pending
    // packets. The packets this call finished, in order; may be empty.
    // Raises Exception or NVENCException. The texture is unmapped again
    // however the call ends.
    static EncodedPackets EncodeTexture(TextureEncoder* encoder, std::uint32_t texture, std::int32_t width,
                                        std::int32_t height);
    // Reads the texture (GL_RGBA8, `width` x `height`, row 0 the top row)
    // through the interop into `pixels`, rows of `width` x 4 bytes; the
    // vector is resized to fit. Raises Exception.
    static void ReadTexture(TextureEncoder* encoder, std::uint32_t texture, std::int32_t width, std::int32_t height,
                            std::vector<std::uint8_t>& pixels);
    // Encodes RGBA pixels as ReadTexture leaves them (top row first), or
    // as glReadPixels leaves them with `bottomRowFirst`; a new size starts
    // a new session as in EncodeTexture. Raises Exception or NVENCException.
    static EncodedPackets EncodePixels(TextureEncoder* encoder, const std::uint8_t* pixels, std::int32_t width,
                                       std::int32_t height, bool bottomRowFirst = false);
    // End of stream: every packet still inside the session.
    static EncodedPackets EndEncode(TextureEncoder* encoder);
    // Ends the session and releases everything; null is ignored.
    static void Destroy(TextureEncoder* encoder);

    ~TextureEncoder();
    TextureEncoder(const TextureEncoder&) = delete;
    TextureEncoder& operator=(const TextureEncoder&) = delete;

private:
    struct Impl;
    explicit TextureEncoder(std::int64_t bitrate);
    // Makes the session fit the size, under the process-wide encoder lock.
    static void Configure(Impl& impl, std::uint32_t width, std::uint32_t height);

    std::unique_ptr<Impl> impl_;
};
