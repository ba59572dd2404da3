/*
 * Keeps its own copy of a histogram and draws it as a curve over a filled, bordered rectangle.
 * SetData and GetData copy the bins under one lock, which OnDraw also holds while the curve is
 * drawn, so a new histogram cannot replace the bins halfway through a draw.
 */
#include "volumeforms/histograms/HistogramControl.h"

#include <GL/glew.h>

#include "gl/drawing/HistogramCurve.h"
#include "gl/window/GLState.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"

namespace {
constexpr Color kBorder{0, 0, 250, 255};
constexpr Color kBackground{0, 0, 0, 255};
}  // namespace

HistogramControl::HistogramControl(String controlName, int topValue, int leftValue, int widthValue, int heightValue)
    : Control(std::move(controlName), topValue, leftValue, widthValue, heightValue) {}

HistogramControl::~HistogramControl() = default;

void HistogramControl::SetData(const Histogram& bins) {
    std::lock_guard hold(dataLock_);
    bins_ = bins;
}

Histogram HistogramControl::GetData() const {
    std::lock_guard hold(dataLock_);
    return bins_;
}

void HistogramControl::OnDraw() {
    const OwnDrawingFrame ownFrame;
    DrawBorder(kBorder);
    DrawBackground(kBackground);
    {
        const GL::MatrixGuard matrix;
        const GL::AttribGuard attributes(GL_TEXTURE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
        // The unit square, (0, 0) at the bottom left and (1, 1) at the top right.
        glTranslatef(0.0f, float(GetHeight()), 0.0f);
        // The negative height turns y upwards. In a control 100 high, a value of 0.25 lands at 100
        // - 25 = 75 from the top.
        glScalef(float(GetWidth()), -float(GetHeight()), 1.0f);
        glLineWidth(1.0f);
        glColor4ub(255, 255, 255, GuiOpacity);
        std::lock_guard hold(dataLock_);
        // Only the first channel: the others are not shown here.
        HistogramCurve{&bins_, 1}.Draw();
    }
    DrawBorder(kBorder);
}
