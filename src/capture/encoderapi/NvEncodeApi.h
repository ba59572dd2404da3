/*
 * Describes the data a caller and the encoder library exchange through a table of function
 * pointers. The caller gets the table filled, opens a session for an opaque encoder handle,
 * initializes it, and then works with two kinds of object: output bitstreams and input resources.
 * An input is registered once, mapped before it is encoded and unmapped afterwards; an output is
 * written by the encode call and read between lock and unlock. The parameter structures passed to
 * the entries begin with a version the caller sets before the call, and several of them also carry
 * the results back.
 */
#pragma once
// The encoder library's interface as the encoder session uses it: the
// statuses, codec and preset GUIDs, buffer formats, the structure versions of
// interface version 9.0 and the structures with the fields the session reads
// or writes. Declared here, field by field, for the library this program
// loads at run time; fields nobody uses are left out.
#include <cstdint>

using NVENCSTATUS = std::int32_t;
// The status type is a plain 32-bit integer, not an enumeration type, so a status held in an int
// can be returned as it is. Zero is the one success value, which lets callers treat a status as a
// truth value meaning "failed".
enum : NVENCSTATUS {
    NV_ENC_SUCCESS = 0,
    NV_ENC_ERR_NO_ENCODE_DEVICE = 1,
    NV_ENC_ERR_UNSUPPORTED_DEVICE = 2,
    NV_ENC_ERR_INVALID_ENCODERDEVICE = 3,
    NV_ENC_ERR_INVALID_DEVICE = 4,
    NV_ENC_ERR_DEVICE_NOT_EXIST = 5,
    NV_ENC_ERR_INVALID_PTR = 6,
    NV_ENC_ERR_INVALID_EVENT = 7,
    NV_ENC_ERR_INVALID_PARAM = 8,
    NV_ENC_ERR_INVALID_CALL = 9,
    NV_ENC_ERR_OUT_OF_MEMORY = 10,
    NV_ENC_ERR_ENCODER_NOT_INITIALIZED = 11,
    NV_ENC_ERR_UNSUPPORTED_PARAM = 12,
    NV_ENC_ERR_LOCK_BUSY = 13,
    // Also the answer when an output is locked twice, or encoded into while it is still locked.
    NV_ENC_ERR_NOT_ENOUGH_BUFFER = 14,
    NV_ENC_ERR_INVALID_VERSION = 15,
    NV_ENC_ERR_MAP_FAILED = 16,
    NV_ENC_ERR_NEED_MORE_INPUT = 17,
    // Not a failure of the stream: the picture was taken but produced no bytes, so there is no
    // packet to lock for it yet.
    NV_ENC_ERR_ENCODER_BUSY = 18,
    NV_ENC_ERR_EVENT_NOT_REGISTERD = 19,
    NV_ENC_ERR_GENERIC = 20,
    NV_ENC_ERR_INCOMPATIBLE_CLIENT_KEY = 21,
    NV_ENC_ERR_UNIMPLEMENTED = 22,
    NV_ENC_ERR_RESOURCE_REGISTER_FAILED = 23,
    // Registering and mapping are separate steps with separate statuses: this one means the handle
    // is unknown, the next that the resource is not mapped at the moment.
    NV_ENC_ERR_RESOURCE_NOT_REGISTERED = 24,
    NV_ENC_ERR_RESOURCE_NOT_MAPPED = 25,
};

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

// Compares field by field, so it works in constant expressions and does not depend on the
// structure's layout in memory.
constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
constexpr bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// 6BC82762-4E63-4CA4-AA85-1E50F321F6BF
inline constexpr GUID NV_ENC_CODEC_H264_GUID = {0x6bc82762, 0x4e63, 0x4ca4, {0xaa, 0x85, 0x1e, 0x50, 0xf3, 0x21, 0xf6, 0xbf}};
// 790CDC88-4522-4D7B-9425-BDA9975F7603
inline constexpr GUID NV_ENC_CODEC_HEVC_GUID = {0x790cdc88, 0x4522, 0x4d7b, {0x94, 0x25, 0xbd, 0xa9, 0x97, 0x5f, 0x76, 0x03}};
// 49DF21C5-6DFA-4FEB-9787-6ACC9EFFB726: the low-latency default preset.
inline constexpr GUID NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID = {0x49df21c5, 0x6dfa, 0x4feb, {0x97, 0x87, 0x6a, 0xcc, 0x9e, 0xff, 0xb7, 0x26}};
// D5BFB716-C604-44E7-9BB8-DEA5510FC3AC and 149998E7-2364-411D-82EF-179888093409.
inline constexpr GUID NV_ENC_PRESET_LOSSLESS_DEFAULT_GUID = {0xd5bfb716, 0xc604, 0x44e7, {0x9b, 0xb8, 0xde, 0xa5, 0x51, 0x0f, 0xc3, 0xac}};
inline constexpr GUID NV_ENC_PRESET_LOSSLESS_HP_GUID = {0x149998e7, 0x2364, 0x411d, {0x82, 0xef, 0x17, 0x98, 0x88, 0x09, 0x34, 0x09}};

using NV_ENC_BUFFER_FORMAT = std::uint32_t;
// Each format is a bit of its own. The software encoder accepts ABGR alone, both when a resource
// is registered and when a picture is encoded.
enum : NV_ENC_BUFFER_FORMAT {
    NV_ENC_BUFFER_FORMAT_UNDEFINED = 0,
    NV_ENC_BUFFER_FORMAT_NV12 = 0x1,
    NV_ENC_BUFFER_FORMAT_YV12 = 0x10,
    NV_ENC_BUFFER_FORMAT_IYUV = 0x100,
    NV_ENC_BUFFER_FORMAT_YUV444 = 0x1000,
    NV_ENC_BUFFER_FORMAT_YUV420_10BIT = 0x10000,
    NV_ENC_BUFFER_FORMAT_YUV444_10BIT = 0x100000,
    NV_ENC_BUFFER_FORMAT_ARGB = 0x1000000,
    NV_ENC_BUFFER_FORMAT_ARGB10 = 0x2000000,
    NV_ENC_BUFFER_FORMAT_AYUV = 0x4000000,
    // 32-bit words with red in the lowest byte: bytes R, G, B, A in memory.
    NV_ENC_BUFFER_FORMAT_ABGR = 0x10000000,
    NV_ENC_BUFFER_FORMAT_ABGR10 = 0x20000000,
};

// Interface version 9.0, as the library reports it: major x 16 + minor.
inline constexpr std::uint32_t NVENCAPI_MAJOR_VERSION = 9;
inline constexpr std::uint32_t NVENCAPI_MINOR_VERSION = 0;
// The form a session passes as apiVersion: the major number in the low bits, the minor from bit 24
// up. Here 9 | (0 << 24) is 9; a minor of 1 would give 0x01000009. The software encoder compares
// it for equality, so a newer minor is refused too.
inline constexpr std::uint32_t NVENCAPI_VERSION = NVENCAPI_MAJOR_VERSION | (NVENCAPI_MINOR_VERSION << 24);

// The version every structure carries; the library refuses any other.
inline constexpr std::uint32_t NV_ENCODE_API_FUNCTION_LIST_VER = 0x70020009;
// Several structures share the value 0x70010009, so a matching version does not prove that the
// right structure was passed.
inline constexpr std::uint32_t NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS_VER = 0x70010009;
inline constexpr std::uint32_t NV_ENC_CAPS_PARAM_VER = 0x70010009;
inline constexpr std::uint32_t NV_ENC_EVENT_PARAMS_VER = 0x70010009;
inline constexpr std::uint32_t NV_ENC_CREATE_BITSTREAM_BUFFER_VER = 0x70010009;
inline constexpr std::uint32_t NV_ENC_LOCK_BITSTREAM_VER = 0x70010009;
inline constexpr std::uint32_t NV_ENC_REGISTER_RESOURCE_VER = 0x70030009;
inline constexpr std::uint32_t NV_ENC_MAP_INPUT_RESOURCE_VER = 0x70040009;
inline constexpr std::uint32_t NV_ENC_PRESET_CONFIG_VER = 0xf0040009;
inline constexpr std::uint32_t NV_ENC_PIC_PARAMS_VER = 0xf0040009;
inline constexpr std::uint32_t NV_ENC_INITIALIZE_PARAMS_VER = 0xf0050009;
// NV_ENC_CONFIG carries its own version even when nested: the preset query and the initialization
// check both the outer and the inner one.
inline constexpr std::uint32_t NV_ENC_CONFIG_VER = 0xf0070009;

// Used for gopLength and idrPeriod alike: no key picture at a regular distance.
inline constexpr std::uint32_t NVENC_INFINITE_GOPLENGTH = 0xffffffff;

enum NV_ENC_DEVICE_TYPE : std::uint32_t { NV_ENC_DEVICE_TYPE_DIRECTX = 0, NV_ENC_DEVICE_TYPE_CUDA = 1 };
enum NV_ENC_CAPS : std::uint32_t { NV_ENC_CAPS_ASYNC_ENCODE_SUPPORT = 30 };
enum NV_ENC_PARAMS_RC_MODE : std::uint32_t { NV_ENC_PARAMS_RC_CONSTQP = 0, NV_ENC_PARAMS_RC_CBR_LOWDELAY_HQ = 8 };
enum NV_ENC_INPUT_RESOURCE_TYPE : std::uint32_t { NV_ENC_INPUT_RESOURCE_TYPE_CUDADEVICEPTR = 1 };
enum NV_ENC_BUFFER_USAGE : std::uint32_t { NV_ENC_INPUT_IMAGE = 0 };
enum NV_ENC_PIC_STRUCT : std::uint32_t { NV_ENC_PIC_STRUCT_FRAME = 1 };
enum NV_ENC_PIC_FLAGS : std::uint32_t { NV_ENC_PIC_FLAG_EOS = 8 };
enum NV_ENC_PIC_TYPE : std::uint32_t { NV_ENC_PIC_TYPE_P = 0, NV_ENC_PIC_TYPE_B = 1, NV_ENC_PIC_TYPE_I = 2, NV_ENC_PIC_TYPE_IDR = 3 };

using NV_ENC_INPUT_PTR = void*;
using NV_ENC_OUTPUT_PTR = void*;
using NV_ENC_REGISTERED_PTR = void*;

// Like the other structures here, this has no default member values. Declare it with empty braces,
// or the fields left unset hold garbage.
struct NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS {
    std::uint32_t version;
    NV_ENC_DEVICE_TYPE deviceType;
    void* device;
    std::uint32_t apiVersion;
};

struct NV_ENC_CAPS_PARAM {
    std::uint32_t version;
    NV_ENC_CAPS capsToQuery;
};

// The software encoder's preset fills these by position, as {28, 31, 25} for P, B and intra
// pictures, so reordering the fields would silently swap the values.
struct NV_ENC_QP {
    std::uint32_t qpInterP;
    std::uint32_t qpInterB;
    std::uint32_t qpIntra;
};

// Rates are in bits per second and the two VBV values in bits; the software encoder divides them
// by 1000 for x264. In constant-QP mode it reads constQP alone, and in the CBR mode only the rate
// and VBV fields.
struct NV_ENC_RC_PARAMS {
    NV_ENC_PARAMS_RC_MODE rateControlMode;
    NV_ENC_QP constQP;
    std::uint32_t averageBitRate;
    std::uint32_t maxBitRate;
    std::uint32_t vbvBufferSize;
    std::uint32_t vbvInitialDelay;
    std::uint16_t lookaheadDepth;
};

struct NV_ENC_CONFIG_H264 {
    std::uint32_t idrPeriod;
    std::uint32_t chromaFormatIDC;
};

struct NV_ENC_CONFIG_HEVC {
    std::uint32_t idrPeriod;
    std::uint32_t chromaFormatIDC;
    std::uint32_t pixelBitDepthMinus8;
};

// Both members share the same storage, so only the one that belongs to the session's codec GUID
// may be used; writing one overwrites the other.
union NV_ENC_CODEC_CONFIG {
    NV_ENC_CONFIG_H264 h264Config;
    NV_ENC_CONFIG_HEVC hevcConfig;
};

struct NV_ENC_CONFIG {
    std::uint32_t version;
    std::uint32_t gopLength;
    // The distance between P pictures: 1 means no B pictures in between, and the software encoder
    // refuses any other value.
    std::int32_t frameIntervalP;
    NV_ENC_RC_PARAMS rcParams;
    NV_ENC_CODEC_CONFIG encodeCodecConfig;
};

struct NV_ENC_PRESET_CONFIG {
    std::uint32_t version;
    NV_ENC_CONFIG presetCfg;
};

// encodeConfig points to the caller's own structure, which must outlive the call. The software
// encoder copies the numbers it needs from it and keeps no pointer.
struct NV_ENC_INITIALIZE_PARAMS {
    std::uint32_t version;
    GUID encodeGUID;
    GUID presetGUID;
    std::uint32_t encodeWidth;
    std::uint32_t encodeHeight;
    std::uint32_t darWidth;
    std::uint32_t darHeight;
    std::uint32_t frameRateNum;
    std::uint32_t frameRateDen;
    std::uint32_t enableEncodeAsync;
    std::uint32_t enablePTD;
    std::uint32_t reportSliceOffsets;
    std::uint32_t enableSubFrameWrite;
    NV_ENC_CONFIG* encodeConfig;
    std::uint32_t maxEncodeWidth;
    std::uint32_t maxEncodeHeight;
};

struct NV_ENC_CREATE_BITSTREAM_BUFFER {
    std::uint32_t version;
    // Filled in by the call; this handle is what encoding, locking and destroying take.
    NV_ENC_OUTPUT_PTR bitstreamBuffer;
};

struct NV_ENC_EVENT_PARAMS {
    std::uint32_t version;
    void* completionEvent;
};

// Width and height count pixels, while pitch counts bytes from one row to the next. The call fills
// in registeredResource, the handle for mapping and unregistering.
struct NV_ENC_REGISTER_RESOURCE {
    std::uint32_t version;
    NV_ENC_INPUT_RESOURCE_TYPE resourceType;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t pitch;
    std::uint32_t subResourceIndex;
    void* resourceToRegister;
    NV_ENC_REGISTERED_PTR registeredResource;
    NV_ENC_BUFFER_FORMAT bufferFormat;
    NV_ENC_BUFFER_USAGE bufferUsage;
};

// Takes the registered handle and returns the mapped one, which is what a picture's inputBuffer
// and the unmap call expect.
struct NV_ENC_MAP_INPUT_RESOURCE {
    std::uint32_t version;
    NV_ENC_REGISTERED_PTR registeredResource;
    NV_ENC_INPUT_PTR mappedResource;
    NV_ENC_BUFFER_FORMAT mappedBufferFmt;
};

// With the end-of-stream flag set, the software encoder reads only version and encodePicFlags, so
// the buffers may stay null.
struct NV_ENC_PIC_PARAMS {
    std::uint32_t version;
    std::uint32_t inputWidth;
    std::uint32_t inputHeight;
    std::uint32_t inputPitch;
    std::uint32_t encodePicFlags;
    NV_ENC_INPUT_PTR inputBuffer;
    NV_ENC_OUTPUT_PTR outputBitstream;
    void* completionEvent;
    NV_ENC_BUFFER_FORMAT bufferFmt;
    NV_ENC_PIC_STRUCT pictureStruct;
};

// outputBitstream goes in; the size, the pointer and the picture type come out. The pointer leads
// to the library's own memory and is meant to be read before the unlock.
struct NV_ENC_LOCK_BITSTREAM {
    std::uint32_t version;
    std::uint32_t doNotWait;
    NV_ENC_OUTPUT_PTR outputBitstream;
    std::uint32_t bitstreamSizeInBytes;
    void* bitstreamBufferPtr;
    NV_ENC_PIC_TYPE pictureType;
};

// The entries the library fills in; an entry it lacks stays null.
struct NV_ENCODE_API_FUNCTION_LIST {
    // The one field the caller sets: it is checked before any entry is written, so a refused list
    // is left as it was.
    std::uint32_t version;
    NVENCSTATUS (*nvEncOpenEncodeSessionEx)(NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS* params, void** encoder);
    NVENCSTATUS (*nvEncGetEncodeCaps)(void* encoder, GUID encodeGUID, NV_ENC_CAPS_PARAM* capsParam, int* capsVal);
    NVENCSTATUS (*nvEncGetEncodePresetConfig)(void* encoder, GUID encodeGUID, GUID presetGUID, NV_ENC_PRESET_CONFIG* presetConfig);
    NVENCSTATUS (*nvEncInitializeEncoder)(void* encoder, NV_ENC_INITIALIZE_PARAMS* params);
    NVENCSTATUS (*nvEncCreateBitstreamBuffer)(void* encoder, NV_ENC_CREATE_BITSTREAM_BUFFER* params);
    NVENCSTATUS (*nvEncDestroyBitstreamBuffer)(void* encoder, NV_ENC_OUTPUT_PTR bitstreamBuffer);
    NVENCSTATUS (*nvEncRegisterAsyncEvent)(void* encoder, NV_ENC_EVENT_PARAMS* params);
    NVENCSTATUS (*nvEncUnregisterAsyncEvent)(void* encoder, NV_ENC_EVENT_PARAMS* params);
    NVENCSTATUS (*nvEncRegisterResource)(void* encoder, NV_ENC_REGISTER_RESOURCE* params);
    NVENCSTATUS (*nvEncUnregisterResource)(void* encoder, NV_ENC_REGISTERED_PTR registeredResource);
    NVENCSTATUS (*nvEncMapInputResource)(void* encoder, NV_ENC_MAP_INPUT_RESOURCE* params);
    NVENCSTATUS (*nvEncUnmapInputResource)(void* encoder, NV_ENC_INPUT_PTR mappedInput);
    NVENCSTATUS (*nvEncEncodePicture)(void* encoder, NV_ENC_PIC_PARAMS* params);
    NVENCSTATUS (*nvEncLockBitstream)(void* encoder, NV_ENC_LOCK_BITSTREAM* params);
    NVENCSTATUS (*nvEncUnlockBitstream)(void* encoder, NV_ENC_OUTPUT_PTR bitstreamBuffer);
    NVENCSTATUS (*nvEncDestroyEncoder)(void* encoder);
};
