#pragma once
// How the body area's off-screen pictures reach the window: one colour
// texture of a framebuffer as a quad over the current viewport cell, in the
// GUI tint, blended over what the window holds.
#include <cstdint>

#include "foundation/text/Color.h"

class FrameBufferObject;

// The toolkit keeps no tint other than white: the pictures keep their own
// colours.
Color GuiTintColour();
Color WithAlpha(Color colour, std::uint8_t alpha);

// Draws colour texture `buffer` of the picture over the window's current
// cell under the whole-window 2D projection (y down), texture v running
// from vLow at the top edge to vHigh at the bottom one, with colour blended
// over and alpha accumulating. Every matrix and attribute comes back. Main
// thread, render context current, the window's framebuffer bound.
void CompositeOverWindow(const FrameBufferObject& picture, int buffer, double vLow, double vHigh);
