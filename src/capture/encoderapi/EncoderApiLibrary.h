#pragma once
// The encoder library seam. The encoder session asks for the library by its
// file name and gets its two exported entry points, or nothing when no
// library can be loaded. On this platform the answer is the software H.264
// encoder (x264 behind the library's interface), which is always there, so
// every machine records. Tests install a loader of their own in its place.
#include <functional>
#include <optional>

#include "capture/encoderapi/NvEncodeApi.h"

// The library's exported entry points; a null entry is one the library lacks.
struct EncoderApiLibrary {
    NVENCSTATUS (*NvEncodeAPIGetMaxSupportedVersion)(std::uint32_t* version) = nullptr;
    NVENCSTATUS (*NvEncodeAPICreateInstance)(NV_ENCODE_API_FUNCTION_LIST* functionList) = nullptr;
};

// The library's file name, as the session asks for it.
inline constexpr const char* EncoderApiLibraryFileName = "nvEncodeAPI64.dll";

using EncoderApiLoader = std::function<std::optional<EncoderApiLibrary>(const char* fileName)>;

// Loads the library through the installed loader (the software encoder when
// none is installed). Any thread.
std::optional<EncoderApiLibrary> LoadEncoderApiLibrary(const char* fileName);

// Replaces the loader; an empty one brings back the software encoder. Tests
// only, while no session is being made.
void SetEncoderApiLoader(EncoderApiLoader loader);

// The software encoder's entry points.
EncoderApiLibrary SoftwareEncoderApiLibrary();
