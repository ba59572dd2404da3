#pragma once
// The process-wide side of the capture card, shared by the files that
// implement CaptureRGB: the library's entries, the input handle, the flags
// the callbacks read and the latest frame. Private to those files.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "capture/input/RgbxLibrary.h"

class CaptureRGB;

namespace capturecard {

struct CardState {
    // The entries of the loaded library; null until one loaded whole.
    std::atomic<const rgbx::EntryTable*> table{nullptr};
    // The open input's handle; 0 when none is open.
    std::atomic<rgbx::Handle> input{0};
    // Set by every accepted frame, cleared by the signal callbacks.
    std::atomic<bool> frameValid{false};
    // Set when a stop begins: frames arriving while it is set are dropped.
    std::atomic<bool> stopping{false};
    // While set, each frame's buffer goes back to the library.
    std::atomic<bool> bufferReturn{true};

    // The frame lock guards everything below.
    std::mutex frameLock;
    std::vector<std::uint8_t> frameBytes;
    int bytesPerPixel = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    // Raised by every frame copied; the drawing uploads only a new one.
    std::uint64_t frameSerial = 0;
    // The object whose counter the frames raise; cleared by its destructor.
    CaptureRGB* owner = nullptr;
    // The header handed back with each buffer, describing the input.
    rgbx::BitmapInfoHeader header;
};

CardState& Card();

// The entry of the loaded library (never called before one loaded).
template <typename Fn>
Fn Entry(rgbx::Entry entry) {
    return Card().table.load()->Get<Fn>(entry);
}

}  // namespace capturecard
