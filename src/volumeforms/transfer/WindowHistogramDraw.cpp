// The editor's drawing, on the main thread: frame and background, then,
// with a selected volume, its histogram, the window and threshold markers
// and the preset points on the unit square (u to the right, v upwards).
#include <GL/glew.h>

#include <algorithm>

#include "gl/drawing/HistogramCurve.h"
#include "gl/textures/GLFormats.h"
#include "gl/textures/TextureHandle.h"
#include "gl/window/GLState.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"
#include "gui/widgets/ScissorGuard.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/transfer/WindowHistogram.h"

namespace {

constexpr Color kBorder{0, 0, 250, 255};
constexpr Color kBackground{204, 204, 255, 255};

// Alpha is GuiOpacity in every call, so the whole plot fades together with the GUI.
void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) { glColor4ub(r, g, b, GuiOpacity); }

// From v = 0 to v = 1 at u.
void DrawMarkerLine(float u) {
    glBegin(GL_LINES);
    glVertex2f(u, 0.0f);
    glVertex2f(u, 1.0f);
    glEnd();
}

}  // namespace

void WindowHistogram::OnDraw() {
    const OwnDrawingFrame ownFrame;
    DrawBorder(kBorder);
    {
        // Point squares reach beyond the unit square: one at u = 0 spans 3 units to either side of
        // the left edge. The clip cuts that off and ends with this block, before the border is
        // drawn again over the contents.
        const ScissorGuard clip(SharedFromThis());
        DrawBackground(kBackground);
        // The target's shared pointers keep the volume alive until the block ends, even if another
        // thread removes it from the set meanwhile.
        const Target target = FindTarget();
        if (target.volume) {
            const GL::AttribGuard attributes(GL_TEXTURE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT |
                                             GL_COLOR_BUFFER_BIT);
            DrawHistogram(*target.volume);
            DrawMarkersAndPoints(*target.volume);
        }
    }
    DrawBorder(kBorder);
}

// The volume stores four interleaved values per bin, so 1024 values make 256 bins. Without bins
// nothing is drawn, which also keeps the line width below from dividing by zero.
void WindowHistogram::DrawHistogram(BasicVolumeTexture& volume) {
    const std::size_t bins = volume.histogram.size() / 4;
    if (bins == 0) return;
    Histogram histogram(bins);
    for (std::size_t i = 0; i < bins; ++i)
        std::copy_n(volume.histogram.begin() + std::ptrdiff_t(i * 4), 4, histogram[i].begin());
    // A bin has four values, so the channel count must not exceed 4.
    const HistogramCurve curve{&histogram, std::clamp(GL::ComponentCount(volume.internalFormat), 0, 4)};
    if (curve.channels == 0) return;
    const GL::MatrixGuard matrix;
    // Puts the origin at the bottom left with v upwards: at height 200, v = 0.25 lands at 200 - 50
    // = 150.
    glTranslatef(0.0f, float(GetHeight()), 0.0f);
    glScalef(float(GetWidth()), -float(GetHeight()), 1.0f);
    // One bin's share of the width, at least 1: 512 units over 256 bins give 2.
    glLineWidth(std::max(1.0f, float(GetWidth()) / float(bins)));
    SetColor(0, 0, 0);
    curve.Draw();
    if (const TextureHandle* table = volume.transferFunction.GetTableTexture(); table && table->GetId() != 0) {
        SetColor(255, 255, 255);
        curve.DrawBars(*table);
    }
}

void WindowHistogram::DrawMarkersAndPoints(BasicVolumeTexture& volume) {
    // A local copy, so the count tests and both loops agree even if a point is added or removed
    // during the draw.
    const std::vector<IdentifiedPreset> points = volume.transferFunction.GetIdentifiedPresets();
    const GL::MatrixGuard matrix;
    glTranslatef(0.0f, float(GetHeight()), 0.0f);
    glScalef(float(GetWidth()), -float(GetHeight()), 1.0f);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(2.0f);
    // Below two points the window's ramp is shown instead: with 0.2 and 0.6 it crosses v = 0.5 at
    // u = 0.4. A single point still gets its square below.
    if (points.size() < 2) {
        const float minimum = volume.transferFunction.GetWindowMinimum();
        const float maximum = volume.transferFunction.GetWindowMaximum();
        SetColor(0, 255, 0);
        glBegin(GL_LINES);
        glVertex2f(minimum, 0.0f);
        glVertex2f(maximum, 1.0f);
        glEnd();
        DrawMarkerLine(minimum);
        DrawMarkerLine(maximum);
    }
    SetColor(255, 128, 0);
    DrawMarkerLine(volume.lowerThreshold);
    SetColor(192, 0, 192);
    DrawMarkerLine(volume.upperThreshold);
    if (points.size() >= 2) {
        glLineWidth(1.0f);
        SetColor(0, 0, 0);
        glBegin(GL_LINE_STRIP);
        for (const IdentifiedPreset& p : points) glVertex2f(p.preset.location, p.preset.alpha);
        glEnd();
    }
    glLineWidth(1.25f);
    // Half a square in fractions of each side, so it stays square under the uneven scale: 300 by
    // 150 units give 0.01 and 0.02.
    const float du = float(PointSquareHalf / std::max(1, GetWidth()));
    const float dv = float(PointSquareHalf / std::max(1, GetHeight()));
    const PresetId hovered = GetHoveredPoint();
    for (const IdentifiedPreset& p : points) {
        if (p.id == hovered)
            SetColor(128, 128, 255);
        else
            SetColor(0, 0, 0);
        const float u = p.preset.location, v = p.preset.alpha;
        glBegin(GL_LINE_LOOP);
        glVertex2f(u - du, v - dv);
        glVertex2f(u + du, v - dv);
        glVertex2f(u + du, v + dv);
        glVertex2f(u - du, v + dv);
        glEnd();
    }
}
