#pragma once
// Where a glyph's quad can light a pixel. The text program discards every
// fragment whose smoothed distance gives no coverage, and most of a glyph
// quad is such fragments: the distance margin around the ink is as wide as
// the ink itself at the GUI sizes. A software rasteriser shades each of them
// all the same. While a screen pixel spans at most kTrimmedTexelsPerPixel
// texels, a fragment can only be lit near texels whose distance lies close
// to the edge, so the quad cut down to them (and to the multisampled
// pixels around them) draws the very same pixels.
#include <cstddef>

// The most texels one screen pixel step may cross, along and across the
// text, for the cut quads to draw what the whole ones draw: the GUI at 100%
// and larger, with room for rounding.
constexpr double kTrimmedTexelsPerPixel = 1.05;

// Cell texel columns [x0, x1) and rows [y0, y1); empty when x0 >= x1.
struct TexelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// The part of a cell of distance texels (as WriteGlyphCell makes it:
// `width` x `rows`, row r at cell + r * stride) outside which no fragment
// sample can be lit while a pixel step crosses at most
// kTrimmedTexelsPerPixel texels. Texels outside the cell are taken to hold
// anything a cell's outer ring or the atlas's cleared space can hold.
TexelBox LitTexelBox(const float* cell, int width, int rows, std::size_t stride);
