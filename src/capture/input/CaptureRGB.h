#pragma once
// The capture card served by the maker's library "rgbx.dll". This machine
// has no such card and no library: the start fails as it does where the
// library cannot be loaded, so the program runs without a capture picture.
#include "capture/input/CaptureBase.h"

class CaptureRGB : public CaptureBase {
public:
    // Sets the kind, then fails: "Unable to dynamically load RGB DLL".
    [[nodiscard]] bool StartCapture() override;
    // The card's pictures arrive on the library's own thread: nothing to poll.
    void Poll() override {}
};
