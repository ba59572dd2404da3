// The encoder library's entry points over x264: one x264 encoder per session,
// fed with RGBA pictures converted to I420 by swscale. It answers
// synchronously (no asynchronous capability), so a picture's packet is ready
// when EncodePicture returns.
// x264.h needs the fixed-width integer types declared before it.
#include <cstdint>
#include <x264.h>
extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "capture/encoderapi/EncoderApiLibrary.h"
#include "capture/encoderapi/StandInScript.h"
#include "foundation/logging/Log.h"

namespace {

// The low-latency preset: no look-ahead, no B pictures, one packet out per
// picture in.
constexpr const char* LowLatencyX264Preset = "ultrafast";
constexpr const char* LowLatencyX264Tune = "zerolatency";

// The largest picture side accepted, as a hardware encoder has one.
constexpr std::uint32_t MaxEncodeSide = 16384;

// One encoded packet and its lock flag. EncodePicture replaces the bytes, LockBitstream hands out
// a pointer to them, and the flag keeps the first from happening while the second is in effect.
struct Bitstream {
    std::vector<std::uint8_t> bytes;
    NV_ENC_PIC_TYPE pictureType = NV_ENC_PIC_TYPE_P;
    bool locked = false;
};

// An input picture's description. The structure's own address serves as both the registered and
// the mapped handle; the flag tells the two states apart.
struct Registration {
    // Borrowed, not copied: the caller's memory must stay valid for as long as pictures are
    // encoded from it, and each encode reads what it holds at that moment.
    const std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t pitch = 0;
    bool mapped = false;
};

// Everything behind one encoder handle. It exists from OpenEncodeSessionEx on, but the encoder,
// picture and scaler appear only in InitializeEncoder, so a session may be destroyed without them.
// Nothing here is locked: calls on one session must not overlap.
struct Session {
    ~Session() {
        if (scaler) sws_freeContext(scaler);
        // The picture's planes are allocated before the encoder pointer is stored, so a set
        // pointer means both exist and a null one means neither needs freeing.
        if (encoder) {
            x264_picture_clean(&picture);
            x264_encoder_close(encoder);
        }
    }

    x264_t* encoder = nullptr;
    x264_picture_t picture{};
    SwsContext* scaler = nullptr;
    // The size the caller asked for, which may be odd; the x264 picture is rounded up to even
    // sides.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Counts the pictures given to x264 and supplies their timestamps: 0, 1, 2 and so on.
    std::int64_t pictures = 0;
    // Held through unique_ptr because the objects' addresses are the handles callers keep: growing
    // or erasing moves the pointers in the vector, not the objects.
    std::vector<std::unique_ptr<Bitstream>> bitstreams;
    std::vector<std::unique_ptr<Registration>> registrations;
};

// A plain cast that checks nothing: the handle must be null or one that OpenEncodeSessionEx gave
// out and DestroyEncoder has not yet freed.
Session* AsSession(void* handle) { return static_cast<Session*>(handle); }

// Looks a handle up by address without ever dereferencing it, so a null, stale or foreign handle
// simply yields null. The search is linear, over a session's own few objects.
template <typename T>
T* Find(std::vector<std::unique_ptr<T>>& list, void* handle) {
    for (const std::unique_ptr<T>& item : list)
        if (item.get() == handle) return item.get();
    return nullptr;
}

// Removing the item frees the object, so its handle and any pointer into it, such as one from
// LockBitstream, end here. False means that the handle was not in the list.
template <typename T>
bool Erase(std::vector<std::unique_ptr<T>>& list, void* handle) {
    const auto found = std::find_if(list.begin(), list.end(),
                                    [handle](const std::unique_ptr<T>& item) { return item.get() == handle; });
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

// x264 speaks through our log; its chatter below warnings is not asked for.
void LogFromX264(void*, int level, const char* format, va_list arguments) {
    // Longer messages are cut to 511 characters; vsnprintf still terminates the text.
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    // x264 ends its messages with a line break, which is dropped so that the log gets a single
    // line.
    String message(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    Log(String(level == X264_LOG_ERROR ? "x264 error: " : "x264 warning: ") + message, false);
}

// The reported version comes from the script, so a caller's handling of an older library can be
// exercised.
NVENCSTATUS GetMaxSupportedVersion(std::uint32_t* version) {
    // Each entry point begins this way: a nonzero status scripted for its name is returned before
    // the arguments are looked at or any state changes.
    if (int status = encoderapi::ScriptedStatus("NvEncodeAPIGetMaxSupportedVersion")) return status;
    if (!version) return NV_ENC_ERR_INVALID_PTR;
    *version = encoderapi::ScriptedMaxSupportedVersion();
    return NV_ENC_SUCCESS;
}

// Creates an empty session that owns no encoder yet. The caller owns the handle and must give it
// back through DestroyEncoder.
NVENCSTATUS OpenEncodeSessionEx(NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS* params, void** encoder) {
    if (int status = encoderapi::ScriptedStatus("nvEncOpenEncodeSessionEx")) return status;
    if (!params || !encoder) return NV_ENC_ERR_INVALID_PTR;
    if (params->version != NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS_VER) return NV_ENC_ERR_INVALID_VERSION;
    if (params->apiVersion != NVENCAPI_VERSION) return NV_ENC_ERR_INVALID_VERSION;
    if (params->deviceType != NV_ENC_DEVICE_TYPE_CUDA) return NV_ENC_ERR_UNSUPPORTED_DEVICE;
    // The device is only required to be present; encoding runs on the processor, and the session
    // does not keep it.
    if (!params->device) return NV_ENC_ERR_INVALID_DEVICE;
    *encoder = new Session;
    // The counterpart of the Release in DestroyEncoder, which has to accept the handle before the
    // session is deleted.
    encoderapi::Hold(*encoder);
    ++encoderapi::Counters().sessionsOpened;
    return NV_ENC_SUCCESS;
}

// Only asynchronous support can be asked about, and the answer is 0, which tells the caller to
// encode without completion events. The codec GUID is ignored.
NVENCSTATUS GetEncodeCaps(void* encoder, GUID, NV_ENC_CAPS_PARAM* capsParam, int* capsVal) {
    if (int status = encoderapi::ScriptedStatus("nvEncGetEncodeCaps")) return status;
    if (!encoder || !capsParam || !capsVal) return NV_ENC_ERR_INVALID_PTR;
    if (capsParam->version != NV_ENC_CAPS_PARAM_VER) return NV_ENC_ERR_INVALID_VERSION;
    if (capsParam->capsToQuery != NV_ENC_CAPS_ASYNC_ENCODE_SUPPORT) return NV_ENC_ERR_UNSUPPORTED_PARAM;
    *capsVal = 0;
    return NV_ENC_SUCCESS;
}

// Gives the caller a configuration to adjust and pass to InitializeEncoder. It depends on nothing
// in the session, so it may be called before initialization.
NVENCSTATUS GetEncodePresetConfig(void* encoder, GUID encodeGUID, GUID presetGUID, NV_ENC_PRESET_CONFIG* preset) {
    if (int status = encoderapi::ScriptedStatus("nvEncGetEncodePresetConfig")) return status;
    if (!encoder || !preset) return NV_ENC_ERR_INVALID_PTR;
    if (preset->version != NV_ENC_PRESET_CONFIG_VER || preset->presetCfg.version != NV_ENC_CONFIG_VER)
        return NV_ENC_ERR_INVALID_VERSION;
    if (encodeGUID != NV_ENC_CODEC_H264_GUID || presetGUID != NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID)
        return NV_ENC_ERR_UNSUPPORTED_PARAM;
    NV_ENC_CONFIG& config = preset->presetCfg;
    config.gopLength = NVENC_INFINITE_GOPLENGTH;
    config.frameIntervalP = 1;
    config.rcParams = {};
    config.rcParams.rateControlMode = NV_ENC_PARAMS_RC_CONSTQP;
    // P, B and intra QP in that order. The lower intra value spends more bits on the picture the
    // following ones refer to.
    config.rcParams.constQP = {28, 31, 25};
    config.rcParams.lookaheadDepth = 0;
    config.encodeCodecConfig.h264Config.idrPeriod = NVENC_INFINITE_GOPLENGTH;
    // 1 stands for 4:2:0 chroma, matching the I420 pictures fed to x264.
    config.encodeCodecConfig.h264Config.chromaFormatIDC = 1;
    return NV_ENC_SUCCESS;
}

// Fills x264's parameters from the session's; false when the library has no
// counterpart for what is asked.
bool MapToX264(const NV_ENC_INITIALIZE_PARAMS& params, x264_param_t& p) {
    // This fills the whole structure, so it must come first; the assignments below override what
    // the preset and tune chose.
    if (x264_param_default_preset(&p, LowLatencyX264Preset, LowLatencyX264Tune) < 0) return false;
    // Rounds up to even: 1365 + 1 = 1366 stays 1366, while 1366 + 1 = 1367 loses its lowest bit
    // and is 1366 again.
    const std::uint32_t width = (params.encodeWidth + 1) & ~1u;
    const std::uint32_t height = (params.encodeHeight + 1) & ~1u;
    // 4:2:0 pictures have even sides, and the stream's crop counts in pairs
    // of pixels: an odd side is one pixel longer in the stream, its last
    // column or row repeating the edge (see ConvertPicture).
    p.i_width = int(width);
    p.i_height = int(height);
    p.i_csp = X264_CSP_I420;
    // A zero numerator or denominator falls back to 30 or 1. It also keeps zeros out of the time
    // base below, which is made of the same two numbers.
    p.i_fps_num = params.frameRateNum ? params.frameRateNum : 30;
    p.i_fps_den = params.frameRateDen ? params.frameRateDen : 1;
    // The time base is the inverse of the frame rate, so one tick is one picture: at 30/1 it is
    // 1/30 second, and timestamp 45 means 1.5 seconds. The plain picture count can therefore serve
    // as the timestamp.
    p.i_timebase_num = p.i_fps_den;
    p.i_timebase_den = p.i_fps_num;
    // The first picture is an IDR picture; after it no key picture is forced at a regular
    // distance.
    p.i_keyint_max = X264_KEYINT_MAX_INFINITE;
    p.i_bframe = 0;
    // Annex B puts a start code before each NAL unit, so the units of a packet can be joined
    // without separate lengths.
    p.b_annexb = 1;
    // Puts the parameter sets in front of each key picture, so they arrive within the packets and
    // need no separate query.
    p.b_repeat_headers = 1;
    // One thread, the caller's: the encoding thread's lowered priority then
    // covers all of the encoder's work, which x264's own threads would not
    // share. At 30 pictures a second of the ultrafast preset one thread
    // keeps up with a full-HD window.
    p.i_threads = 1;
    p.pf_log = LogFromX264;
    p.i_log_level = X264_LOG_WARNING;

    const NV_ENC_RC_PARAMS& rc = params.encodeConfig->rcParams;
    switch (rc.rateControlMode) {
    case NV_ENC_PARAMS_RC_CONSTQP:
        p.rc.i_rc_method = X264_RC_CQP;
        // The base QP is the P pictures' one; the intra QP can only be expressed relative to it,
        // through the factor below.
        p.rc.i_qp_constant = int(rc.constQP.qpInterP);
        // x264 derives the I pictures' QP from the P pictures' one.
        p.rc.f_ip_factor = float(std::pow(2.0, (double(rc.constQP.qpInterP) - double(rc.constQP.qpIntra)) / 6.0));
        return true;
    case NV_ENC_PARAMS_RC_CBR_LOWDELAY_HQ:
        // x264 counts in kbit (1000 bits).
        p.rc.i_rc_method = X264_RC_ABR;
        // Whole kbit only, the rest is dropped: 2,500,999 bits per second become 2500.
        p.rc.i_bitrate = int(rc.averageBitRate / 1000);
        p.rc.i_vbv_max_bitrate = int(rc.maxBitRate / 1000);
        p.rc.i_vbv_buffer_size = int(rc.vbvBufferSize / 1000);
        // x264 takes a value up to 1 as a fraction of the buffer and a larger one as kbit: 500,000
        // bits become 500, an amount of 500 kbit.
        p.rc.f_vbv_buffer_init = float(rc.vbvInitialDelay) / 1000.0f;
        return true;
    default:
        return false;
    }
}

// Checks everything first, then opens x264, allocates the picture and creates the scaler. Up to
// the point where the encoder is stored, a failure leaves the session uninitialized, so the call
// can be repeated with other parameters.
NVENCSTATUS InitializeEncoder(void* encoder, NV_ENC_INITIALIZE_PARAMS* params) {
    if (int status = encoderapi::ScriptedStatus("nvEncInitializeEncoder")) return status;
    Session* session = AsSession(encoder);
    if (!session || !params || !params->encodeConfig) return NV_ENC_ERR_INVALID_PTR;
    if (params->version != NV_ENC_INITIALIZE_PARAMS_VER || params->encodeConfig->version != NV_ENC_CONFIG_VER)
        return NV_ENC_ERR_INVALID_VERSION;
    // A session is initialized once; a second encoder would overwrite the first one and its
    // picture without freeing them.
    if (session->encoder) return NV_ENC_ERR_INVALID_CALL;
    if (params->encodeGUID != NV_ENC_CODEC_H264_GUID) return NV_ENC_ERR_UNSUPPORTED_PARAM;
    // Besides refusing empty pictures, the limit keeps the rounding to even sides from wrapping
    // around and the casts to int in range.
    if (params->encodeWidth == 0 || params->encodeHeight == 0 || params->encodeWidth > MaxEncodeSide ||
        params->encodeHeight > MaxEncodeSide)
        return NV_ENC_ERR_INVALID_PARAM;
    // x264 here makes no B pictures: one P picture after another, or nothing.
    if (params->encodeConfig->frameIntervalP != 1) return NV_ENC_ERR_UNSUPPORTED_PARAM;
    x264_param_t x264Params;
    if (!MapToX264(*params, x264Params)) return NV_ENC_ERR_UNSUPPORTED_PARAM;
    // The script can stand in for a refusal by x264, so the failure path below runs without
    // unusual parameters.
    x264_t* x264 = encoderapi::ScriptedEncoderOpenFailure() ? nullptr : x264_encoder_open(&x264Params);
    if (!x264) {
        Log("x264 refused to open an encoder of " + String(params->encodeWidth) + " x " +
                String(params->encodeHeight),
            false);
        return NV_ENC_ERR_GENERIC;
    }
    // Allocated with the rounded size, which gives an odd-sided picture room for its padding
    // column and row.
    if (x264_picture_alloc(&session->picture, X264_CSP_I420, x264Params.i_width, x264Params.i_height) < 0) {
        // The session does not own the encoder yet, so its destructor would not close it; it has
        // to happen here.
        x264_encoder_close(x264);
        return NV_ENC_ERR_OUT_OF_MEMORY;
    }
    // From here on the session's destructor frees both the encoder and the picture.
    session->encoder = x264;
    session->width = params->encodeWidth;
    session->height = params->encodeHeight;
    // The same size goes in and out, so this only converts colors. It uses the caller's size
    // rather than the rounded one, since the source has no pixels beyond it; ConvertPicture fills
    // the rest.
    session->scaler = sws_getContext(int(session->width), int(session->height), AV_PIX_FMT_RGBA, int(session->width),
                                     int(session->height), AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    return session->scaler ? NV_ENC_SUCCESS : NV_ENC_ERR_OUT_OF_MEMORY;
}

// The session owns the new buffer and the caller gets its address as the handle. No encoder is
// needed yet, so buffers may be created before initialization.
NVENCSTATUS CreateBitstreamBuffer(void* encoder, NV_ENC_CREATE_BITSTREAM_BUFFER* params) {
    if (int status = encoderapi::ScriptedStatus("nvEncCreateBitstreamBuffer")) return status;
    Session* session = AsSession(encoder);
    if (!session || !params) return NV_ENC_ERR_INVALID_PTR;
    if (params->version != NV_ENC_CREATE_BITSTREAM_BUFFER_VER) return NV_ENC_ERR_INVALID_VERSION;
    session->bitstreams.push_back(std::make_unique<Bitstream>());
    params->bitstreamBuffer = session->bitstreams.back().get();
    ++encoderapi::Counters().bitstreamsCreated;
    return NV_ENC_SUCCESS;
}

// An unknown handle, or one destroyed already, is refused and not counted, so the created and
// destroyed counters stay comparable.
NVENCSTATUS DestroyBitstreamBuffer(void* encoder, NV_ENC_OUTPUT_PTR bitstream) {
    if (int status = encoderapi::ScriptedStatus("nvEncDestroyBitstreamBuffer")) return status;
    Session* session = AsSession(encoder);
    if (!session) return NV_ENC_ERR_INVALID_PTR;
    if (!Erase(session->bitstreams, bitstream)) return NV_ENC_ERR_INVALID_PTR;
    ++encoderapi::Counters().bitstreamsDestroyed;
    return NV_ENC_SUCCESS;
}

// Synchronous sessions never signal events: registering one is accepted and
// changes nothing.
NVENCSTATUS RegisterAsyncEvent(void* encoder, NV_ENC_EVENT_PARAMS* params) {
    if (int status = encoderapi::ScriptedStatus("nvEncRegisterAsyncEvent")) return status;
    if (!encoder || !params) return NV_ENC_ERR_INVALID_PTR;
    return params->version == NV_ENC_EVENT_PARAMS_VER ? NV_ENC_SUCCESS : NV_ENC_ERR_INVALID_VERSION;
}

// Mirrors the registration: there is no record of events to look in, so only the arguments are
// checked.
NVENCSTATUS UnregisterAsyncEvent(void* encoder, NV_ENC_EVENT_PARAMS* params) {
    if (int status = encoderapi::ScriptedStatus("nvEncUnregisterAsyncEvent")) return status;
    if (!encoder || !params) return NV_ENC_ERR_INVALID_PTR;
    return params->version == NV_ENC_EVENT_PARAMS_VER ? NV_ENC_SUCCESS : NV_ENC_ERR_INVALID_VERSION;
}

// Records where the caller's pixels are and how they are laid out; nothing is read until a picture
// is encoded.
NVENCSTATUS RegisterResource(void* encoder, NV_ENC_REGISTER_RESOURCE* params) {
    if (int status = encoderapi::ScriptedStatus("nvEncRegisterResource")) return status;
    Session* session = AsSession(encoder);
    if (!session || !params || !params->resourceToRegister) return NV_ENC_ERR_INVALID_PTR;
    if (params->version != NV_ENC_REGISTER_RESOURCE_VER) return NV_ENC_ERR_INVALID_VERSION;
    if (params->resourceType != NV_ENC_INPUT_RESOURCE_TYPE_CUDADEVICEPTR ||
        params->bufferFormat != NV_ENC_BUFFER_FORMAT_ABGR || params->bufferUsage != NV_ENC_INPUT_IMAGE)
        return NV_ENC_ERR_UNSUPPORTED_PARAM;
    // The pitch must hold a row of 4-byte pixels. The product is taken in 64 bits: a width of
    // 0x40000000 times 4 would be 0 in 32 bits, and any pitch would pass.
    if (params->width == 0 || params->height == 0 || params->pitch < 4ull * params->width)
        return NV_ENC_ERR_INVALID_PARAM;
    auto registration = std::make_unique<Registration>();
    // Device memory is host memory on this platform, so the pointer can be read directly.
    registration->pixels = static_cast<const std::uint8_t*>(params->resourceToRegister);
    registration->width = params->width;
    registration->height = params->height;
    registration->pitch = params->pitch;
    // Taken before the move below, which empties the local pointer; the object itself stays where
    // it is.
    params->registeredResource = registration.get();
    session->registrations.push_back(std::move(registration));
    ++encoderapi::Counters().resourcesRegistered;
    return NV_ENC_SUCCESS;
}

// Forgets the description only; the pixels belong to the caller and are not freed.
NVENCSTATUS UnregisterResource(void* encoder, NV_ENC_REGISTERED_PTR resource) {
    if (int status = encoderapi::ScriptedStatus("nvEncUnregisterResource")) return status;
    Session* session = AsSession(encoder);
    if (!session) return NV_ENC_ERR_INVALID_PTR;
    if (!Erase(session->registrations, resource)) return NV_ENC_ERR_RESOURCE_NOT_REGISTERED;
    ++encoderapi::Counters().resourcesUnregistered;
    return NV_ENC_SUCCESS;
}

// Marks a registration as usable by EncodePicture. Nothing is copied, and the mapped handle equals
// the registered one.
NVENCSTATUS MapInputResource(void* encoder, NV_ENC_MAP_INPUT_RESOURCE* params) {
    if (int status = encoderapi::ScriptedStatus("nvEncMapInputResource")) return status;
    Session* session = AsSession(encoder);
    if (!session || !params) return NV_ENC_ERR_INVALID_PTR;
    if (params->version != NV_ENC_MAP_INPUT_RESOURCE_VER) return NV_ENC_ERR_INVALID_VERSION;
    Registration* registration = Find(session->registrations, params->registeredResource);
    if (!registration) return NV_ENC_ERR_RESOURCE_NOT_REGISTERED;
    // Mappings do not nest: each map needs its own unmap before the next.
    if (registration->mapped) return NV_ENC_ERR_MAP_FAILED;
    registration->mapped = true;
    params->mappedResource = registration;
    params->mappedBufferFmt = NV_ENC_BUFFER_FORMAT_ABGR;
    ++encoderapi::Counters().inputsMapped;
    return NV_ENC_SUCCESS;
}

// The registration survives, so the same resource can be mapped again for the next picture.
NVENCSTATUS UnmapInputResource(void* encoder, NV_ENC_INPUT_PTR mapped) {
    if (int status = encoderapi::ScriptedStatus("nvEncUnmapInputResource")) return status;
    Session* session = AsSession(encoder);
    if (!session) return NV_ENC_ERR_INVALID_PTR;
    Registration* registration = Find(session->registrations, mapped);
    if (!registration || !registration->mapped) return NV_ENC_ERR_RESOURCE_NOT_MAPPED;
    registration->mapped = false;
    ++encoderapi::Counters().inputsUnmapped;
    return NV_ENC_SUCCESS;
}

// RGBA rows at the registered pitch into the picture's I420 planes. An odd
// width or height leaves one luma column or row of padding (the chroma
// planes are already whole): it repeats the edge.
void ConvertPicture(Session& session, const Registration& input) {
    x264_image_t& image = session.picture.img;
    const std::uint8_t* source[1] = {input.pixels};
    const int sourceStride[1] = {int(input.pitch)};
    // Writes all three planes. Chroma sides are rounded up, so a height of 5 gives 3 chroma rows,
    // exactly what the 6-row picture needs.
    sws_scale(session.scaler, source, sourceStride, 0, int(session.height), image.plane, image.i_stride);
    std::uint8_t* luma = image.plane[0];
    const std::size_t stride = std::size_t(image.i_stride[0]);
    // With a width of 5, column 5 of each row repeats column 4. The index stays inside the row
    // because the picture was allocated 6 wide.
    if (session.width % 2)
        for (std::uint32_t y = 0; y < session.height; ++y)
            luma[y * stride + session.width] = luma[y * stride + session.width - 1];
    // Comes after the column step and copies the whole row, so with both sides odd the corner
    // pixel is filled as well.
    if (session.height % 2)
        std::memcpy(luma + session.height * stride, luma + (session.height - 1) * stride, stride);
}

// Unlisted x264 types are reported as P pictures.
NV_ENC_PIC_TYPE PictureTypeOf(int x264Type) {
    switch (x264Type) {
    case X264_TYPE_IDR: return NV_ENC_PIC_TYPE_IDR;
    case X264_TYPE_I: return NV_ENC_PIC_TYPE_I;
    case X264_TYPE_B:
    case X264_TYPE_BREF: return NV_ENC_PIC_TYPE_B;
    default: return NV_ENC_PIC_TYPE_P;
    }
}

// End of stream: whatever x264 still holds is flushed. With no look-ahead
// and no B pictures it holds nothing, and nobody asked for a buffer to
// receive it.
void Drain(Session& session) {
    while (x264_encoder_delayed_frames(session.encoder) > 0) {
        x264_nal_t* nals = nullptr;
        int count = 0;
        x264_picture_t out;
        // Passing no picture asks x264 for one it still holds. An error ends the loop, since the
        // count might otherwise never reach zero.
        if (x264_encoder_encode(session.encoder, &nals, &count, nullptr, &out) < 0) return;
    }
}

// Turns one mapped input into one packet in the given bitstream, within the call. All handles and
// sizes are checked before the conversion, so a refused call leaves the session's picture, the
// timestamps and the output untouched.
NVENCSTATUS EncodePicture(void* encoder, NV_ENC_PIC_PARAMS* params) {
    if (int status = encoderapi::ScriptedStatus("nvEncEncodePicture")) return status;
    Session* session = AsSession(encoder);
    if (!session || !params) return NV_ENC_ERR_INVALID_PTR;
    if (params->version != NV_ENC_PIC_PARAMS_VER) return NV_ENC_ERR_INVALID_VERSION;
    if (!session->encoder) return NV_ENC_ERR_ENCODER_NOT_INITIALIZED;
    // Handled before the buffers are looked up, because an end-of-stream call carries neither
    // input nor output.
    if (params->encodePicFlags & NV_ENC_PIC_FLAG_EOS) {
        Drain(*session);
        return NV_ENC_SUCCESS;
    }
    Registration* input = Find(session->registrations, params->inputBuffer);
    if (!input || !input->mapped) return NV_ENC_ERR_RESOURCE_NOT_MAPPED;
    Bitstream* output = Find(session->bitstreams, params->outputBitstream);
    if (!output) return NV_ENC_ERR_INVALID_PTR;
    // The caller may still be reading the bytes through the pointer it got from LockBitstream;
    // writing now could reallocate them.
    if (output->locked) return NV_ENC_ERR_LOCK_BUSY;
    if (params->bufferFmt != NV_ENC_BUFFER_FORMAT_ABGR) return NV_ENC_ERR_UNSUPPORTED_PARAM;
    // The picture must have exactly the session's size, while the registered memory may be larger;
    // only its top left part is then read.
    if (params->inputWidth != session->width || params->inputHeight != session->height ||
        input->width < session->width || input->height < session->height)
        return NV_ENC_ERR_INVALID_PARAM;

    ConvertPicture(*session, *input);
    // The count goes up even if the encoding below fails, so timestamps keep rising and are not
    // reused.
    session->picture.i_pts = session->pictures++;
    session->picture.i_type = X264_TYPE_AUTO;
    x264_nal_t* nals = nullptr;
    int count = 0;
    x264_picture_t out;
    // The NAL units belong to x264 and last only until its next call, so their bytes are copied
    // out below.
    const int size = x264_encoder_encode(session->encoder, &nals, &count, &session->picture, &out);
    if (size < 0) return NV_ENC_ERR_GENERIC;
    // A picture comes as several NAL units (its headers, its slices): they
    // travel as one packet.
    output->bytes.clear();
    for (int i = 0; i < count; ++i) output->bytes.insert(output->bytes.end(), nals[i].p_payload, nals[i].p_payload + nals[i].i_payload);
    // Taken from the output description, where x264 reports what it decided; the input's type was
    // left to it.
    output->pictureType = PictureTypeOf(out.i_type);
    // An empty packet means that x264 kept the picture back, and the caller must not expect output
    // for it yet.
    return output->bytes.empty() ? NV_ENC_ERR_NEED_MORE_INPUT : NV_ENC_SUCCESS;
}

// Hands out a pointer to the bytes of the last encode without copying them. There is nothing to
// wait for, so doNotWait is not consulted. A buffer not encoded into yet gives a size of 0.
NVENCSTATUS LockBitstream(void* encoder, NV_ENC_LOCK_BITSTREAM* params) {
    if (int status = encoderapi::ScriptedStatus("nvEncLockBitstream")) return status;
    Session* session = AsSession(encoder);
    if (!session || !params) return NV_ENC_ERR_INVALID_PTR;
    if (params->version != NV_ENC_LOCK_BITSTREAM_VER) return NV_ENC_ERR_INVALID_VERSION;
    Bitstream* bitstream = Find(session->bitstreams, params->outputBitstream);
    if (!bitstream) return NV_ENC_ERR_INVALID_PTR;
    if (bitstream->locked) return NV_ENC_ERR_LOCK_BUSY;
    // While this is set EncodePicture refuses the buffer, so encoding cannot move the bytes under
    // the reader.
    bitstream->locked = true;
    params->bitstreamBufferPtr = bitstream->bytes.data();
    params->bitstreamSizeInBytes = std::uint32_t(bitstream->bytes.size());
    params->pictureType = bitstream->pictureType;
    return NV_ENC_SUCCESS;
}

// Makes the buffer available for encoding again. The bytes stay until the next encode, but a
// pointer from the lock must not be used past this call.
NVENCSTATUS UnlockBitstream(void* encoder, NV_ENC_OUTPUT_PTR bitstreamBuffer) {
    if (int status = encoderapi::ScriptedStatus("nvEncUnlockBitstream")) return status;
    Session* session = AsSession(encoder);
    if (!session) return NV_ENC_ERR_INVALID_PTR;
    Bitstream* bitstream = Find(session->bitstreams, bitstreamBuffer);
    if (!bitstream || !bitstream->locked) return NV_ENC_ERR_INVALID_PARAM;
    bitstream->locked = false;
    return NV_ENC_SUCCESS;
}

// A handle that Release turns down is answered with an error and not deleted. When a failure is
// scripted, the session stays open and still has to be destroyed.
NVENCSTATUS DestroyEncoder(void* encoder) {
    if (int status = encoderapi::ScriptedStatus("nvEncDestroyEncoder")) return status;
    Session* session = AsSession(encoder);
    if (!session || !encoderapi::Release(session)) return NV_ENC_ERR_INVALID_PTR;
    // Buffers and registrations the caller left are freed with the session
    // but not counted as released: the counters show the leak.
    delete session;
    ++encoderapi::Counters().sessionsDestroyed;
    return NV_ENC_SUCCESS;
}

// Fills the caller's table with the entry points above. It creates no session and keeps no state,
// so it can be called for any number of tables.
NVENCSTATUS CreateInstance(NV_ENCODE_API_FUNCTION_LIST* list) {
    if (int status = encoderapi::ScriptedStatus("NvEncodeAPICreateInstance")) return status;
    if (!list) return NV_ENC_ERR_INVALID_PTR;
    if (list->version != NV_ENCODE_API_FUNCTION_LIST_VER) return NV_ENC_ERR_INVALID_VERSION;
    list->nvEncOpenEncodeSessionEx = OpenEncodeSessionEx;
    list->nvEncGetEncodeCaps = GetEncodeCaps;
    list->nvEncGetEncodePresetConfig = GetEncodePresetConfig;
    list->nvEncInitializeEncoder = InitializeEncoder;
    list->nvEncCreateBitstreamBuffer = CreateBitstreamBuffer;
    list->nvEncDestroyBitstreamBuffer = DestroyBitstreamBuffer;
    list->nvEncRegisterAsyncEvent = RegisterAsyncEvent;
    list->nvEncUnregisterAsyncEvent = UnregisterAsyncEvent;
    list->nvEncRegisterResource = RegisterResource;
    list->nvEncUnregisterResource = UnregisterResource;
    list->nvEncMapInputResource = MapInputResource;
    list->nvEncUnmapInputResource = UnmapInputResource;
    list->nvEncEncodePicture = EncodePicture;
    list->nvEncLockBitstream = LockBitstream;
    list->nvEncUnlockBitstream = UnlockBitstream;
    list->nvEncDestroyEncoder = DestroyEncoder;
    return NV_ENC_SUCCESS;
}

}  // namespace

// Only the two exported functions are handed out directly; the others are reached through the
// table that CreateInstance fills.
EncoderApiLibrary SoftwareEncoderApiLibrary() {
    EncoderApiLibrary library;
    library.NvEncodeAPIGetMaxSupportedVersion = GetMaxSupportedVersion;
    library.NvEncodeAPICreateInstance = CreateInstance;
    return library;
}
