#pragma once
// The document's 2D overlay picture: the picture and how it lies over the
// scene. The overlay import writes the record from its own thread, the
// frame copies it once and draws with the copy.
#include <memory>

class TextureHandle;

struct OverlaySettings {
    // Not drawn while empty or while its texture id is 0.
    std::shared_ptr<TextureHandle> OverlayImage;
    // DrawOverlayImage does nothing while it is clear.
    bool OverlayEnabled = true;
    // The quad's centre, pixels of the current viewport cell.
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
