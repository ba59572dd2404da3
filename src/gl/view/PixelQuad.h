#pragma once
// A w × h quad at the origin showing the bound texture upright under the 2D
// pixel projection (y down): (0, 0) samples t = 1, the top row of a picture
// stored bottom row first, as rendered images are.
namespace GL {

void DrawPixelQuad(int w, int h);

}  // namespace GL
