#include "gui/fonts/GlyphTrim.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/fonts/DistanceField.h"

namespace {

// A fragment's smoothing width is half its distance's change over one pixel
// step in x plus that in y, each taken between bilinear samples at most
// kTrimmedTexelsPerPixel texels apart. Those samples lie within this many
// texels of a texel the fragment's own sample reads: its own footprint (1),
// the step to the neighbouring sample (up to 2, either side), and one more
// for the neighbour's footprint.
constexpr int kWindow = 4;

// Every texel outside a cell lies in another cell's outer ring, at least
// kGlyphMargin from that cell's ink, or in cleared atlas space.
float MostOutsideCell() { return DistanceTexel(0, kGlyphMargin * kGlyphMargin); }

class CellField {
public:
    CellField(const float* cell, int width, int rows, std::size_t stride)
        : cell_(cell), width_(width), rows_(rows), stride_(stride) {}

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < rows_; }
    float At(int x, int y) const { return cell_[std::size_t(y) * stride_ + std::size_t(x)]; }

    // The most |a - b| can be for the texels at a and b, either of which may
    // lie outside the cell.
    float MostStep(int ax, int ay, int bx, int by) const {
        const bool aIn = Inside(ax, ay), bIn = Inside(bx, by);
        if (aIn && bIn) return std::fabs(At(ax, ay) - At(bx, by));
        if (!aIn && !bIn) return MostOutsideCell();
        const float inside = aIn ? At(ax, ay) : At(bx, by);
        return std::max(inside, MostOutsideCell() - inside);
    }

private:
    const float* cell_;
    int width_, rows_;
    std::size_t stride_;
};

}  // namespace

TexelBox LitTexelBox(const float* cell, int width, int rows, std::size_t stride) {
    const CellField field(cell, width, rows, stride);
    // Steps between neighbours, on a grid one window wider than the cell
    // each side: stepX[(y, x)] is |texel(x + 1, y) - texel(x, y)| at most.
    const int gridWidth = width + 2 * kWindow, gridRows = rows + 2 * kWindow;
    std::vector<float> stepX(std::size_t(gridWidth) * std::size_t(gridRows));
    std::vector<float> stepY(stepX.size());
    float mostX = 0, mostY = 0;
    for (int gy = 0; gy < gridRows; ++gy)
        for (int gx = 0; gx < gridWidth; ++gx) {
            const int x = gx - kWindow, y = gy - kWindow;
            const std::size_t at = std::size_t(gy) * std::size_t(gridWidth) + std::size_t(gx);
            stepX[at] = field.MostStep(x, y, x + 1, y);
            stepY[at] = field.MostStep(x, y, x, y + 1);
            mostX = std::max(mostX, stepX[at]);
            mostY = std::max(mostY, stepY[at]);
        }
    // A fragment is lit only where its distance exceeds 0.5 less its
    // smoothing width, and its distance is at most the largest of the four
    // texels it reads. The texels that may be such a largest one:
    const auto widthBound = [](float x, float y) { return float(kTrimmedTexelsPerPixel) * (x + y) / 2; };
    const float lowest = 0.5f - widthBound(mostX, mostY);
    TexelBox lit{width, rows, -1, -1};
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            const float value = field.At(x, y);
            if (value <= lowest) continue;
            float nearX = 0, nearY = 0;
            for (int gy = y; gy <= y + 2 * kWindow; ++gy)
                for (int gx = x; gx <= x + 2 * kWindow; ++gx) {
                    const std::size_t at = std::size_t(gy) * std::size_t(gridWidth) + std::size_t(gx);
                    nearX = std::max(nearX, stepX[at]);
                    nearY = std::max(nearY, stepY[at]);
                }
            // A little below the bound, for the rounding of the sampling.
            if (value <= 0.5f - widthBound(nearX, nearY) - 1e-3f) continue;
            lit.x0 = std::min(lit.x0, x);
            lit.y0 = std::min(lit.y0, y);
            lit.x1 = std::max(lit.x1, x);
            lit.y1 = std::max(lit.y1, y);
        }
    if (lit.x1 < 0) return TexelBox{};
    // A sample reads the texels whose centres lie within one texel of it:
    // texel x is read by samples in (x - 0.5, x + 1.5). A multisampled
    // pixel's samples lie up to half a pixel from the centre it is shaded
    // at: one texel more each side keeps them all.
    return TexelBox{std::max(0, lit.x0 - 2), std::max(0, lit.y0 - 2), std::min(width, lit.x1 + 3),
                    std::min(rows, lit.y1 + 3)};
}
