#pragma once
// The window's overlay picture: the picture and how it lies over the
// window. The overlay import writes the record from the mouse input thread
// and the render thread, the document's frame copies it once and draws it
// before or after the rest of the frame.
#include <memory>

#include "gl/view/LiveRecord.h"

class TextureHandle;

struct OverlaySettings {
    // Not drawn while empty or while its texture id is 0.
    std::shared_ptr<TextureHandle> OverlayImage;
    // DrawOverlayImage does nothing while it is clear.
    bool OverlayEnabled = true;
    // The quad's centre, window pixels of the current viewport cell.
    float OverlayCenterX = 0;
    float OverlayCenterY = 0;
    // The quad's size before OverlayScale.
    float OverlayWidth = 0;
    float OverlayHeight = 0;
    float OverlayScale = 1.0f;
    // The least opacity of a texel that is not nearly black.
    float OverlayStrength = 0.0f;
    // Multiplies every texel's opacity.
    float OverlayOpacity = 1.0f;
    // Drawn after the scene (set) or before it.
    bool OverlayOnTop = false;
};

// The one overlay of the window. Any thread, through its lock.
extern LiveRecord<OverlaySettings> TheOverlaySettings;
