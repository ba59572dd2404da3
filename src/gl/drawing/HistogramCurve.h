#pragma once
// Draws a histogram of up to four channels. The owner sets the transform so
// that x runs from 0 to 1 across the bins and y is the bin value.
#include "gl/drawing/Histogram.h"

class TextureHandle;

struct HistogramCurve {
    const Histogram* histogram = nullptr;
    int channels = 0;  // how many of a bin's four floats are used, 1 to 4

    // The channels in the current colour, all in one line strip: with several
    // channels a segment joins the end of one curve to the start of the next.
    void Draw() const;

    // One vertical line per bin and channel, coloured from the ramp at the
    // bin's x. Channels 0, 1 and 2 write only red, green and blue; the last
    // channel writes all three, so one channel shows in the ramp's colours.
    void DrawBars(const TextureHandle& ramp) const;

private:
    bool IsEmpty() const;
    // A bin has four floats; a larger count draws those four.
    int UsedChannels() const;
};
