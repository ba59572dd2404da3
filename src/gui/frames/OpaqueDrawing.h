#pragma once
// Full opacity for what is drawn within the scope, whatever the GUI's
// opacity: a form whose texts must be read against a plain background, not
// against the scene or a form behind it. Main thread only: the opacity is the
// main thread's to change while it draws.
#include <cstdint>

#include "gui/controls/TreeState.h"

class OpaqueDrawing {
public:
    OpaqueDrawing() : saved_(GuiOpacity) { GuiOpacity = 255; }
    ~OpaqueDrawing() { GuiOpacity = saved_; }
    OpaqueDrawing(const OpaqueDrawing&) = delete;
    OpaqueDrawing& operator=(const OpaqueDrawing&) = delete;

private:
    std::uint8_t saved_;
};
