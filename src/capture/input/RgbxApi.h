#pragma once
// The capture card maker's library interface, as the program uses it: the
// names it resolves (all of them, in the order they are looked up) and the
// shapes of the entries it calls. Every entry answers a 32-bit code, 0 for
// success. Handles are pointer-sized; values come back through uint32_t
// out-parameters. Shared by the program's loader and the stand-in library
// in tools/capture-card, so both sides agree on every name.
#include <cstdint>

namespace rgbx {

using Handle = std::uintptr_t;

// Window, input handle, bitmap info header, pixels, user data.
using FrameCapturedFn = void (*)(Handle window, Handle input, const void* header, const void* pixels, Handle user);
// Window, input handle, user data; answers the default handling's result.
using NoSignalFn = std::uint32_t (*)(Handle window, Handle input, Handle user);
// Window, input handle, the two values of the event, user data.
using InvalidSignalFn = std::uint32_t (*)(Handle window, Handle input, std::uint32_t horizontal,
                                          std::uint32_t vertical, Handle user);

using LoadFn = std::uint32_t (*)(Handle* library);
using FreeFn = std::uint32_t (*)(Handle library);
using CountFn = std::uint32_t (*)(std::uint32_t* count);
using SignalTypeFn = std::uint32_t (*)(std::uint32_t input, std::uint32_t* type, std::uint32_t* width,
                                       std::uint32_t* height, std::uint32_t* refreshRate);
using OpenInputFn = std::uint32_t (*)(std::uint32_t input, Handle* handle);
using HandleFn = std::uint32_t (*)(Handle handle);
using SetValueFn = std::uint32_t (*)(Handle handle, std::uint32_t value);
using GetValueFn = std::uint32_t (*)(Handle handle, std::uint32_t* value);
using SetFrameCapturedFnFn = std::uint32_t (*)(Handle handle, FrameCapturedFn callback, Handle user);
using SetNoSignalFnFn = std::uint32_t (*)(Handle handle, NoSignalFn callback, Handle user);
using SetInvalidSignalFnFn = std::uint32_t (*)(Handle handle, InvalidSignalFn callback, Handle user);
using ChainOutputBufferFn = std::uint32_t (*)(Handle handle, const void* header, const void* buffer);
using InvalidSignalDefaultFn = std::uint32_t (*)(Handle handle, std::uint32_t horizontal, std::uint32_t vertical);

// The bitmap info header that comes with each frame: the program reads the
// width (offset 4), the height (offset 8, negative for rows top first) and
// the bit count (offset 14).
#pragma pack(push, 1)
struct BitmapInfoHeader {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t coloursImportant = 0;
};
#pragma pack(pop)
static_assert(sizeof(BitmapInfoHeader) == 40, "a bitmap info header has 40 bytes");

// The pixel format the program asks for: 24-bit, blue first.
constexpr std::uint32_t PixelFormatRGB24 = 5;
// Signal types that mark an input without a usable picture.
constexpr std::uint32_t SignalTypeNone = 0;
constexpr std::uint32_t SignalTypeUnusable = 6;

}  // namespace rgbx

// X(name) for each of the 135 names, in lookup order.
#define VELKORA_RGBX_ENTRIES(X) \
    X(RGBLoad) X(RGBFree) X(RGBGetCaptureCard) \
    X(RGBGetNumberOfInputs) X(RGBOpenInput) X(RGBCloseInput) \
    X(RGBCloseInputs) X(RGBSetInput) X(RGBGetInput) \
    X(RGBSetWindow) X(RGBGetWindow) X(RGBResetCapture) \
    X(RGBGetHorPositionMinimum) X(RGBGetHorPositionMaximum) X(RGBGetHorPositionDefault) \
    X(RGBGetHorPosition) X(RGBSetHorPosition) X(RGBGetHorScaleMinimum) \
    X(RGBGetHorScaleMaximum) X(RGBGetHorScaleDefault) X(RGBGetHorScale) \
    X(RGBSetHorScale) X(RGBGetCaptureWidthMinimum) X(RGBGetCaptureWidthMaximum) \
    X(RGBGetCaptureWidthDefault) X(RGBGetCaptureWidth) X(RGBTestCaptureWidth) \
    X(RGBSetCaptureWidth) X(RGBGetVerPositionMinimum) X(RGBGetVerPositionMaximum) \
    X(RGBGetVerPositionDefault) X(RGBGetVerPosition) X(RGBSetVerPosition) \
    X(RGBGetCaptureHeightMinimum) X(RGBGetCaptureHeightMaximum) X(RGBGetCaptureHeightDefault) \
    X(RGBGetCaptureHeight) X(RGBSetCaptureHeight) X(RGBGetBrightnessMinimum) \
    X(RGBGetBrightnessMaximum) X(RGBGetBrightnessDefault) X(RGBGetBrightness) \
    X(RGBSetBrightness) X(RGBGetContrastMinimum) X(RGBGetContrastMaximum) \
    X(RGBGetContrastDefault) X(RGBGetContrast) X(RGBSetContrast) \
    X(RGBGetBlackLevelMinimum) X(RGBGetBlackLevelMaximum) X(RGBGetBlackLevelDefault) \
    X(RGBGetBlackLevel) X(RGBSetBlackLevel) X(RGBGetPhaseMinimum) \
    X(RGBGetPhaseMaximum) X(RGBGetPhaseDefault) X(RGBGetPhase) \
    X(RGBSetPhase) X(RGBGetFrameDroppingMinimum) X(RGBGetFrameDroppingMaximum) \
    X(RGBGetFrameDroppingDefault) X(RGBGetFrameDropping) X(RGBSetFrameDropping) \
    X(RGBGetFrameRate) X(RGBIsCroppingEnabled) X(RGBEnableCropping) \
    X(RGBGetCroppingMinimum) X(RGBGetCroppingMaximum) X(RGBGetCroppingDefault) \
    X(RGBGetCroppingOverscan) X(RGBGetCropping) X(RGBSetCropping) \
    X(RGBTestCropping) X(RGBPauseCapture) X(RGBResumeCapture) \
    X(RGBGetCaptureState) X(RGBSetMessageDelay) X(RGBGetMessageDelay) \
    X(RGBGetPixelFormat) X(RGBSetPixelFormat) X(RGBSaveCurrentFrameA) \
    X(RGBSaveCurrentFrameW) X(RGBIsDirectDMASupported) X(RGBSetDMADirect) \
    X(RGBGetDMADirect) X(RGBSetDownScaling) X(RGBGetDownScaling) \
    X(RGBSetFrameCapturedFn) X(RGBDrawFrame) X(RGBSaveBitmapA) \
    X(RGBSaveBitmapW) X(RGBSetModeChangedFn) X(RGBSetNoSignalFn) \
    X(RGBNoSignal) X(RGBSetDrawNoSignalFn) X(RGBSetInvalidSignalFn) \
    X(RGBInvalidSignal) X(RGBSetDrawInvalidSignalFn) X(RGBSetErrorFn) \
    X(RGBSetValueChangedFn) X(RGBStartCapture) X(RGBStopCapture) \
    X(RGBGetColourBalanceMinimum) X(RGBGetColourBalanceMaximum) X(RGBGetColourBalanceDefault) \
    X(RGBGetColourBalance) X(RGBSetColourBalance) X(RGBGetModeInfo) \
    X(RGBSetOutputSize) X(RGBGetOutputSize) X(RGBUseOutputBuffers) \
    X(RGBChainOutputBuffer) X(RGBSetDeinterlace) X(RGBGetDeinterlace) \
    X(RGBIsYUVSupported) X(RGBIsDeinterlaceSupported) X(RGBGetVideoStandard) \
    X(RGBSetVideoStandard) X(RGBTestVideoStandard) X(RGBGetSaturationMinimum) \
    X(RGBGetSaturationMaximum) X(RGBGetSaturationDefault) X(RGBGetSaturation) \
    X(RGBSetSaturation) X(RGBGetHueMinimum) X(RGBGetHueMaximum) \
    X(RGBGetHueDefault) X(RGBGetHue) X(RGBSetHue) \
    X(RGBGetInputSignalType) X(RGBInputIsVGASupported) X(RGBInputIsDVISupported) \
    X(RGBInputIsComponentSupported) X(RGBInputIsCompositeSupported) X(RGBInputIsSVideoSupported)

namespace rgbx {

enum class Entry : int {
#define VELKORA_RGBX_ENTRY_ENUM(name) name,
    VELKORA_RGBX_ENTRIES(VELKORA_RGBX_ENTRY_ENUM)
#undef VELKORA_RGBX_ENTRY_ENUM
    Count
};

constexpr int EntryCount = static_cast<int>(Entry::Count);
static_assert(EntryCount == 135, "the library offers 135 entries");

// The entry's name as the library exports it.
const char* EntryName(Entry entry);

}  // namespace rgbx
