#pragma once
// The capture card served by the maker's library (RgbxLibrary.h). Frames
// arrive through a callback on the library's own thread and are copied,
// whole, into one process-wide frame under the frame lock; the main thread
// uploads the latest frame and draws it where "OverlaySettings.xml" says.
// Without a signal the built-in test card (picture 300) jumps to a new
// random place every three seconds.
//
// Threads and locks:
// - the library's thread runs the frame and signal callbacks, which take
//   only the frame lock;
// - the main thread starts the card (in the document's probe) and draws;
// - the capture form changes sizes and reopens the input from the main or
//   the mouse input thread, and the document's poll thread refreshes the
//   signal every 10 ms.
// Size changes, reopening, stopping and the settings file run under the
// settings lock, never under the frame lock: the library waits for its
// thread when it stops, and that thread may be waiting for the frame lock.
// The flags, the input handle, the counters and the fields are atomics.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>

#include "capture/input/CaptureBase.h"
#include "capture/input/CaptureOverlaySettings.h"
#include "capture/input/RgbxApi.h"

class TextureHandle;

class CaptureRGB : public CaptureBase {
public:
    // A source of non-negative random numbers for the test card's place.
    using RandomSource = std::function<std::uint32_t()>;

    // The start's failure when the read-back pixel format is not 24-bit.
    static constexpr std::uint32_t OpenErrorPixelFormat = 0x50004;
    // The test card jumps after this long without a signal.
    static constexpr double NoSignalMoveMilliseconds = 3000;
    // The built-in picture shown without a signal.
    static constexpr int NoSignalPicture = 300;
    // Frames outside these are refused from the library.
    static constexpr std::int64_t MaxFrameSide = 8192;

    CaptureRGB();
    // Stops the capture (outside the frame lock) and frees the library; a
    // frame that arrives meanwhile is dropped. The module stays loaded.
    ~CaptureRGB() override;

    // Loads the library, finds the input with a picture, opens and starts
    // it, then reads "OverlaySettings.xml". Main thread, context current.
    [[nodiscard]] bool StartCapture() override;
    // Refreshes the signal from the frames (the poll thread, every 10 ms),
    // so that the document sees it while the picture is not drawn.
    void Poll() override;
    // The picture, or the test card without a signal. Main thread, with the
    // window's pixel projection set (origin top left, y down).
    void DrawPicture() override;

    // Copies whether frames arrive into the signal and returns it.
    bool UpdateSignal();
    // Stops, finds the input again and opens it; the library's result.
    std::uint32_t Reopen();
    // Reads the capture size, its limits, the frame rate and state; a field
    // whose call fails keeps its value, and the call and its code are
    // logged.
    void ReadCaptureSettings();
    // Clamps to the card's limits and applies; a width the card refuses is
    // left as it was. A failing set is logged with its code and stops the
    // capture; the sizes keep their last good values.
    void SetCaptureSize(std::uint32_t width, std::uint32_t height);
    // Turns off output buffers, stops and closes the input; the close's
    // result, 0 when no input was open.
    std::uint32_t StopCapture();
    // Writes "OverlaySettings.xml" whole or not at all (a file that could
    // not be read at the start is first moved aside, and the log says so).
    void SaveOverlaySettings();
    // Reads "OverlaySettings.xml"; a file that cannot be read is logged with
    // the reason and kept as it is, and the capture runs with its defaults.
    void LoadOverlaySettings();

    // Whether an input is open.
    bool IsInputOpen() const;
    // The current overlay record (place, output size, capture size).
    CaptureOverlaySettings GetOverlaySettings() const;
    // Sets the place and output size the picture is drawn at.
    void SetOutput(std::int32_t leftValue, std::int32_t topValue, std::int32_t widthValue, std::int32_t heightValue);

    // Tests: the random numbers of the test card's place (empty: the
    // generator seeded at the start).
    void SetRandomSource(RandomSource source);

    std::atomic<std::int32_t> top{0};
    std::atomic<std::int32_t> left{0};
    std::atomic<bool> running{false};
    std::atomic<std::int32_t> outputWidth{0};
    std::atomic<std::int32_t> outputHeight{0};
    std::atomic<std::uint32_t> captureWidthMinimum{0};
    std::atomic<std::uint32_t> captureWidth{0};
    std::atomic<std::uint32_t> captureWidthMaximum{0};
    std::atomic<std::uint32_t> captureHeightMinimum{0};
    std::atomic<std::uint32_t> captureHeight{0};
    std::atomic<std::uint32_t> captureHeightMaximum{0};
    std::atomic<std::uint32_t> captureState{0};
    std::atomic<std::uint32_t> inputCount{0};
    std::atomic<std::uint32_t> input{0};
    std::atomic<std::uint32_t> frameRate{0};

private:
    struct FoundInput {
        std::uint32_t index = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };
    FoundInput FindInput();
    std::uint32_t OpenInput(std::uint32_t index);
    std::uint32_t NextRandom();
    void DrawFrameTexture();
    bool UploadNewestFrame();
    void UseFilterFor(std::int32_t width, std::int32_t height);
    void DrawNoSignalPicture();

    static void OnFrame(rgbx::Handle window, rgbx::Handle handle, const void* header, const void* pixels,
                        rgbx::Handle user);
    static std::uint32_t OnNoSignal(rgbx::Handle window, rgbx::Handle handle, rgbx::Handle user);
    static std::uint32_t OnInvalidSignal(rgbx::Handle window, rgbx::Handle handle, std::uint32_t horizontal,
                                         std::uint32_t vertical, rgbx::Handle user);

    std::recursive_mutex settingsLock_;
    // The settings file could not be read at the start; under the settings lock.
    bool settingsFileUnreadable_ = false;
    std::atomic<rgbx::Handle> library_{0};

    // Main thread only.
    std::unique_ptr<TextureHandle> noSignalPicture_;
    std::unique_ptr<TextureHandle> frameTexture_;
    std::uint64_t uploadedSerial_ = 0;
    std::int32_t frameFilter_ = 0;  // the frame texture's sampling filter (GL_LINEAR, GL_NEAREST) as last set
    bool noSignalPlaced_ = false;
    double lastMove_ = 0;
    std::int32_t noSignalX_ = 0;
    std::int32_t noSignalY_ = 0;
    std::mt19937 random_;
    std::mutex randomLock_;
    RandomSource randomSource_;
};
