/*
 * Keeps one H.264 encoder session and a cache of texture registrations behind each TextureEncoder.
 * A frame first goes through Configure, which replaces the session when the size changes; its
 * pixels then land in the session's next input buffer, from a mapped texture or from plain memory,
 * and the encode call hands back finished packets. Reading a texture into memory uses the
 * registrations alone and leaves the session as it is. Interop failures are raised as Exception in
 * the frame path and logged in destructors, so a resource is released without raising while
 * another error unwinds.
 */
#include "capture/encoder/TextureEncoder.h"

#include <GL/glew.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "capture/encoder/NvEncoderCuda.h"
#include "foundation/logging/Log.h"

// The header's declaration gives this C linkage and default visibility, so the symbol is exported
// under its plain name; without that header the name would be mangled.
int NvOptimusEnablementCuda = 1;

namespace {

// Taken by Configure for its whole run: sessions are made one at a time.
std::mutex EncoderMutex;

// Indexed directly by the status value, so the order is part of the contract: 10 must stay
// NV_ENC_ERR_OUT_OF_MEMORY. The assertion below catches a missing or extra entry, but not two that
// are swapped.
const char* const StatusNames[] = {
    "NV_ENC_SUCCESS",
    "NV_ENC_ERR_NO_ENCODE_DEVICE",
    "NV_ENC_ERR_UNSUPPORTED_DEVICE",
    "NV_ENC_ERR_INVALID_ENCODERDEVICE",
    "NV_ENC_ERR_INVALID_DEVICE",
    "NV_ENC_ERR_DEVICE_NOT_EXIST",
    "NV_ENC_ERR_INVALID_PTR",
    "NV_ENC_ERR_INVALID_EVENT",
    "NV_ENC_ERR_INVALID_PARAM",
    "NV_ENC_ERR_INVALID_CALL",
    "NV_ENC_ERR_OUT_OF_MEMORY",
    "NV_ENC_ERR_ENCODER_NOT_INITIALIZED",
    "NV_ENC_ERR_UNSUPPORTED_PARAM",
    "NV_ENC_ERR_LOCK_BUSY",
    "NV_ENC_ERR_NOT_ENOUGH_BUFFER",
    "NV_ENC_ERR_INVALID_VERSION",
    "NV_ENC_ERR_MAP_FAILED",
    "NV_ENC_ERR_NEED_MORE_INPUT",
    "NV_ENC_ERR_ENCODER_BUSY",
    "NV_ENC_ERR_EVENT_NOT_REGISTERD",
    "NV_ENC_ERR_GENERIC",
    "NV_ENC_ERR_INCOMPATIBLE_CLIENT_KEY",
    "NV_ENC_ERR_UNIMPLEMENTED",
    "NV_ENC_ERR_RESOURCE_REGISTER_FAILED",
    "NV_ENC_ERR_RESOURCE_NOT_REGISTERED",
    "NV_ENC_ERR_RESOURCE_NOT_MAPPED",
};
static_assert(sizeof StatusNames / sizeof StatusNames[0] == 26, "one name per status 0 to 25");

String CudaErrorText(cudaError_t status, const char* context) {
    return String(context) + " (Error " + String(status) + ": " + cudaGetErrorString(status) + ")";
}

// Releases run from destructors and unwinding, which cannot raise: a failure
// there goes to the log.
void LogCudaFailure(cudaError_t status, const char* context) {
    if (status != cudaSuccess) Log(CudaErrorText(status, context));
}

// A texture as registered with the interop.
struct RegisteredTexture {
    cudaGraphicsResource_t resource = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Stays 0 until the first registration succeeds, which is how RegisterTexture tells a fresh
    // record from a registered one whatever its size.
    std::uint32_t target = 0;
};

// Owns the interop registrations, keyed by OpenGL texture name. Copying is disabled because two
// copies would each unregister the same resources.
class GraphicsResourceRegistry {
public:
    GraphicsResourceRegistry() : textures_(8) { textures_.max_load_factor(1.0f); }
    virtual ~GraphicsResourceRegistry() {
        // A record can exist without a resource, since looking a name up creates it before
        // registration is tried; those are skipped.
        for (auto& [name, texture] : textures_)
            if (texture.resource)
                LogCudaFailure(cudaGraphicsUnregisterResource(texture.resource),
                               "Failed to unregister texture graphics resource");
    }
    GraphicsResourceRegistry(const GraphicsResourceRegistry&) = delete;
    GraphicsResourceRegistry& operator=(const GraphicsResourceRegistry&) = delete;

    // The record of a texture name, all zero when new.
    RegisteredTexture& operator[](std::uint32_t texture) { return textures_[texture]; }

private:
    // Growing an unordered_map does not move its elements, so the reference RegisterTexture
    // returns, and the one MappedTexture keeps, stay valid when other textures are added.
    std::unordered_map<std::uint32_t, RegisteredTexture> textures_;
};

// Unmaps the texture however the frame ends: a frame that failed while the
// texture was mapped would otherwise make every later map fail.
class MappedTexture {
public:
    explicit MappedTexture(cudaGraphicsResource_t& resource) : resource_(resource) {
        // If mapping fails the constructor raises and the destructor does not run, so a texture
        // that was not mapped is not unmapped.
        CheckCudaError(cudaGraphicsMapResources(1, &resource_, nullptr), "Failed to map texture graphics resource");
        mapped_ = true;
    }
    ~MappedTexture() {
        if (mapped_)
            LogCudaFailure(cudaGraphicsUnmapResources(1, &resource_, nullptr), "Failed to unmap texture graphics resource");
    }
    MappedTexture(const MappedTexture&) = delete;
    MappedTexture& operator=(const MappedTexture&) = delete;

    // The normal end of a frame: unlike the destructor it raises, so the caller learns of a failed
    // unmap.
    void Unmap() {
        // Cleared before the call, so that when the unmap fails and raises, the destructor does
        // not try it a second time during unwinding.
        mapped_ = false;
        CheckCudaError(cudaGraphicsUnmapResources(1, &resource_, nullptr), "Failed to unmap texture graphics resource");
    }

private:
    // Refers to the handle inside the registry's record, so that record must not be registered
    // anew while this object lives.
    cudaGraphicsResource_t& resource_;
    bool mapped_ = false;
};

// Ends a session whose packets nobody wants any more, and deletes it.
void DiscardEncoder(std::unique_ptr<NvEncoderCuda>& encoder) {
    // No session exists before the first Configure, or after one that failed.
    if (!encoder) return;
    // A failed flush is only logged, because this also runs from Impl's destructor and the session
    // must still be closed and deleted below.
    try {
        EncodedPackets dropped;
        encoder->EndEncode(dropped);
    } catch (const NVENCException& exception) {
        Log(exception.what());
    }
    encoder->CloseEncoder();
    encoder.reset();
}

}  // namespace

void CheckCudaError(cudaError_t status, const char* context) {
    if (status != cudaSuccess) throw Exception(CudaErrorText(status, context));
}

const char* NvEncStatusName(NVENCSTATUS status) {
    // 25 is the last index of StatusNames, so both ends are checked before the array is read.
    if (status < 0 || status > 25) return "Unknown error code";
    return StatusNames[status];
}

struct TextureEncoder::Impl {
    // The body runs before the members are destroyed, so the session is ended first and the
    // registry unregisters its textures afterwards.
    ~Impl() {
        DiscardEncoder(encoder);
        if (deviceBuffer) LogCudaFailure(cudaFree(deviceBuffer), "Failed to free device buffer");
    }

    // 0: the ABGR buffer format, the only one used.
    std::uint32_t inputFormat = 0;
    std::int64_t bitrate = 0;
    std::uint32_t frameRate = 30;
    // The size last asked of Configure, stored even when its session could not be made; 0 by 0
    // before the first call.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::unique_ptr<NvEncoderCuda> encoder;
    void* deviceBuffer = nullptr;
    GraphicsResourceRegistry registry;
};

TextureEncoder::TextureEncoder(std::int64_t bitrate) : impl_(std::make_unique<Impl>()) { impl_->bitrate = bitrate; }

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
TextureEncoder::~TextureEncoder() = default;

TextureEncoder* TextureEncoder::Create(std::int64_t bitrate, std::int32_t width, std::int32_t height) {
    // The constructor is private, so make_unique cannot reach it. The unique_ptr deletes the
    // object if Configure raises; release passes ownership to the caller, who gives it back
    // through Destroy.
    std::unique_ptr<TextureEncoder> encoder(new TextureEncoder(bitrate));
    try {
        Configure(*encoder->impl_, std::uint32_t(width), std::uint32_t(height));
    } catch (const Exception&) {
        // An encoder failure was logged by Configure; the encoder goes with
        // its session, if one was made, and its registry.
        return nullptr;
    }
    return encoder.release();
}

void TextureEncoder::Configure(Impl& impl, std::uint32_t width, std::uint32_t height) {
    // Held even for the size comparison, so a frame of unchanged size can still wait while another
    // encoder's session is being made.
    std::lock_guard hold(EncoderMutex);
    if (width == impl.width && height == impl.height) return;
    impl.width = width;
    impl.height = height;
    // The old session goes first: whatever fails below, no session of
    // another size may stay to take frames of this one into its buffers.
    DiscardEncoder(impl.encoder);
    // Has to come before the context query: on a thread that has no current context yet, the query
    // would give null.
    CheckCudaError(cudaDeviceSynchronize(), "Failed to synchronize device");
    // The runtime call above made the process's context current here.
    CUcontext context = nullptr;
    // The status is not looked at: context starts as null, and a null context is refused by the
    // NvEncoderCuda constructor.
    cuCtxGetCurrent(&context);

    try {
        auto encoder = std::make_unique<NvEncoderCuda>(
            context, width, height, impl.inputFormat == 0 ? NV_ENC_BUFFER_FORMAT_ABGR : NV_ENC_BUFFER_FORMAT_NV12);
        NV_ENC_INITIALIZE_PARAMS params{};
        NV_ENC_CONFIG config{};
        // Attached before the defaults are requested, as params is the only way for that call to
        // reach config. The assignments after it override the defaults and would be lost if they
        // came first.
        params.encodeConfig = &config;
        encoder->CreateDefaultEncoderParams(&params, NV_ENC_CODEC_H264_GUID, NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID);
        params.encodeWidth = width;
        params.encodeHeight = height;
        params.frameRateNum = impl.frameRate;
        params.frameRateDen = 1;
        params.enablePTD = 1;
        // With an infinite group length, here and in idrPeriod, no key frame is inserted by
        // period; enablePTD leaves the choice of picture type to the encoder.
        config.gopLength = NVENC_INFINITE_GOPLENGTH;
        // An interval of 1 means no B-frames, so no frame has to wait for a later one.
        config.frameIntervalP = 1;
        config.encodeCodecConfig.h264Config.idrPeriod = NVENC_INFINITE_GOPLENGTH;
        config.rcParams.rateControlMode = NV_ENC_PARAMS_RC_CBR_LOWDELAY_HQ;
        config.rcParams.averageBitRate = std::uint32_t(impl.bitrate);
        config.rcParams.maxBitRate = std::uint32_t(impl.bitrate);
        // One frame's worth of bits.
        config.rcParams.vbvBufferSize = std::uint32_t(impl.bitrate) / impl.frameRate;
        // The buffer counts as full at the start. At 6,000,000 bits per second and 30 frames per
        // second, both values are 200,000 bits.
        config.rcParams.vbvInitialDelay = config.rcParams.vbvBufferSize;
        encoder->CreateEncoder(&params);
        // Stored only once CreateEncoder has succeeded; on an exception the local pointer deletes
        // the half-made session and impl.encoder stays null.
        impl.encoder = std::move(encoder);
    } catch (const NVENCException& exception) {
        Log(exception.what());
        // Raised again as Exception, the type Create catches to return null; the status is given
        // both as a number and by name.
        throw Exception(String("Failed to create encoder (") + exception.what() + ", error " +
                        String(exception.getErrorCode()) + " = " + NvEncStatusName(exception.getErrorCode()) + ")");
    }
}

namespace {

// The texture's interop registration, made again when its size changed.
RegisteredTexture& RegisterTexture(GraphicsResourceRegistry& registry, std::uint32_t texture, std::uint32_t width,
                                   std::uint32_t height) {
    RegisteredTexture& registered = registry[texture];
    // The target test makes a new record register even if the size asked for equals its zeros.
    if (registered.width != width || registered.height != height || registered.target != GL_TEXTURE_2D) {
        if (registered.resource) {
            CheckCudaError(cudaGraphicsUnregisterResource(registered.resource),
                           "Failed to unregister texture graphics resource");
            // Cleared at once, so that if the registration below raises, the registry's destructor
            // does not unregister the old handle again.
            registered.resource = nullptr;
        }
        CheckCudaError(cudaGraphicsGLRegisterImage(&registered.resource, texture, GL_TEXTURE_2D,
                                                   cudaGraphicsRegisterFlagsReadOnly),
                       "Failed to register texture as graphics resource");
        // Written only after success, so after a failure the next call with this size tries to
        // register again.
        registered.width = width;
        registered.height = height;
        registered.target = GL_TEXTURE_2D;
    }
    return registered;
}

// The mapped texture's rows copied to `destination` at `pitch`.
void CopyMappedTexture(const RegisteredTexture& registered, void* destination, std::size_t pitch) {
    // Needs the resource to be mapped. Rows are width x 4 bytes of RGBA8, and the pitch must be at
    // least that.
    cudaArray_t array = nullptr;
    CheckCudaError(cudaGraphicsSubResourceGetMappedArray(&array, registered.resource, 0, 0),
                   "Failed get texture graphics resource array");
    CheckCudaError(cudaMemcpy2DFromArray(destination, pitch, array, 0, 0, std::size_t(registered.width) * 4,
                                         registered.height, cudaMemcpyDeviceToDevice),
                   "Failed to copy from texture array");
}

}  // namespace

EncodedPackets TextureEncoder::EncodeTexture(TextureEncoder* encoder, std::uint32_t texture, std::int32_t width,
                                             std::int32_t height) {
    Impl& impl = *encoder->impl_;
    if (impl.inputFormat != 0) throw Exception("The OpenGL interface only supports the BGRA32 format");
    Configure(impl, std::uint32_t(width), std::uint32_t(height));
    // A size whose session could not be made stays stored, so Configure
    // tries no further: the frame is refused rather than written nowhere.
    if (!impl.encoder) throw Exception("Failed to create encoder");

    // Comes after Configure, so impl.width and impl.height already hold this frame's size.
    RegisteredTexture& registered = RegisterTexture(impl.registry, texture, impl.width, impl.height);
    MappedTexture mapped(registered.resource);
    const EncoderInputFrame* frame = impl.encoder->NextInputFrame();
    CopyMappedTexture(registered, frame->inputPtr, frame->pitch);
    EncodedPackets packets;
    impl.encoder->EncodeFrame(packets);
    // Unmapped only after encoding, and explicitly, so a failure is raised; if a call above
    // raises, the destructor unmaps instead.
    mapped.Unmap();
    return packets;
}

void TextureEncoder::ReadTexture(TextureEncoder* encoder, std::uint32_t texture, std::int32_t width,
                                 std::int32_t height, std::vector<std::uint8_t>& pixels) {
    Impl& impl = *encoder->impl_;
    // Configure is not used here, so the size is checked before the casts to unsigned below.
    if (width <= 0 || height <= 0) throw Exception("Failed to copy from texture array");
    RegisteredTexture& registered = RegisterTexture(impl.registry, texture, std::uint32_t(width), std::uint32_t(height));
    pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    MappedTexture mapped(registered.resource);
    // Rows are packed without padding: 1920 x 1080 gives a pitch of 7,680 and 8,294,400 bytes in
    // all.
    CopyMappedTexture(registered, pixels.data(), std::size_t(width) * 4);
    mapped.Unmap();
}

EncodedPackets TextureEncoder::EncodePixels(TextureEncoder* encoder, const std::uint8_t* pixels, std::int32_t width,
                                            std::int32_t height, bool bottomRowFirst) {
    Impl& impl = *encoder->impl_;
    if (impl.inputFormat != 0) throw Exception("The OpenGL interface only supports the BGRA32 format");
    Configure(impl, std::uint32_t(width), std::uint32_t(height));
    if (!impl.encoder) throw Exception("Failed to create encoder");
    const EncoderInputFrame* frame = impl.encoder->NextInputFrame();
    const std::size_t rowBytes = std::size_t(width) * 4;
    auto* destination = static_cast<std::uint8_t*>(frame->inputPtr);
    // Copied row by row because the source is packed while the input buffer has its own pitch.
    // With bottomRowFirst and a height of 1080, row 0 is taken from source row 1079 and row 1079
    // from source row 0.
    for (std::int32_t row = 0; row < height; ++row) {
        const std::int32_t sourceRow = bottomRowFirst ? height - 1 - row : row;
        std::memcpy(destination + std::size_t(row) * frame->pitch, pixels + std::size_t(sourceRow) * rowBytes,
                    rowBytes);
    }
    EncodedPackets packets;
    impl.encoder->EncodeFrame(packets);
    return packets;
}

EncodedPackets TextureEncoder::EndEncode(TextureEncoder* encoder) {
    EncodedPackets packets;
    Impl& impl = *encoder->impl_;
    // Raises NVENCException, not the Exception that the encode calls raise for a missing session,
    // so callers have to handle both types.
    if (!impl.encoder)
        NVENC_THROW_ERROR("TextureEncoder::EndEncode", "Encoder device not initialized",
                          NV_ENC_ERR_ENCODER_NOT_INITIALIZED);
    impl.encoder->EndEncode(packets);
    return packets;
}

void TextureEncoder::Destroy(TextureEncoder* encoder) { delete encoder; }
