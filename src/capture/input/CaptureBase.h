#pragma once
// A capture-card source whose picture the document can show over the scene,
// and the process's one active source. Each kind of source has its own
// start; all share the poll that the document's poll thread calls every
// 10 ms while the source is active.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "gui/root/ControlSlot.h"

class CaptureBase {
public:
    // The kind a successful start sets: a capture card.
    static constexpr std::int32_t KindCaptureCard = 1;

    CaptureBase() = default;
    virtual ~CaptureBase() = default;
    CaptureBase(const CaptureBase&) = delete;
    CaptureBase& operator=(const CaptureBase&) = delete;

    // Loads the card's library, opens the input and starts capturing; true
    // when frames are being captured. Logs its own failures.
    [[nodiscard]] virtual bool StartCapture() = 0;
    // Called on the document's poll thread while this is the active source.
    virtual void Poll() {}
    // Draws the current picture over the window (the document's frame, main
    // thread, window projection set). A source without one draws nothing.
    virtual void DrawPicture() {}

    // 0 until a start set its kind.
    std::int32_t GetKind() const { return kind; }
    // Set while the card delivers a picture.
    bool HasSignal() const { return hasSignal; }
    // Frames delivered by the source, and frames drawn, since construction.
    std::int32_t GetGrabbed() const { return grabbed; }
    std::int32_t GetDrawn() const { return drawn; }

protected:
    std::atomic<std::int32_t> grabbed{0};
    std::atomic<std::int32_t> drawn{0};
    std::atomic<std::int32_t> kind{0};
    std::atomic<bool> hasSignal{false};
};

// The source in use; empty when there is no card. Written by the document's
// probe and its destructor; read by the poll thread, the drawing and the
// capture forms, each keeping its copy alive while it uses it.
extern SharedSlot<CaptureBase> ActiveCaptureDevice;

// Makes the source the probe tries: a CaptureRGB unless a maker is set.
// Tests set a kind of their own; an empty maker restores the card.
using CaptureDeviceMaker = std::function<std::shared_ptr<CaptureBase>()>;
void SetCaptureDeviceMaker(CaptureDeviceMaker maker);
std::shared_ptr<CaptureBase> MakeCaptureDevice();
