/*
 * Fills two kinds of rectangle with a colour and reacts to clicks on them. One owns its colour and
 * announces it directly; the other reads a caller's variable afresh for each drawing and hands
 * clicks to a process-wide opener, whose callback fires colorChanged. The opener is shared state,
 * installed and copied under openerLock, and must be set before a selector's click can open a
 * form.
 */
#include "gui/widgets/ColorSwatches.h"

#include <GL/glew.h>

#include <mutex>

#include "gl/drawing/IntQuads.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"
#include "gui/widgets/ColorVariable.h"

namespace {

std::mutex openerLock;
ColorFormOpener& Opener() {
    static ColorFormOpener opener;
    return opener;
}

// Hands out a copy so the opener runs with openerLock released; run under the lock, an opener that
// installs another one would deadlock.
ColorFormOpener CopyOpener() {
    std::lock_guard hold(openerLock);
    return Opener();
}

void FillWith(const Color& c, int w, int h) {
    glColor4ub(c.r, c.g, c.b, GuiOpacity);
    GL::DrawQuadInt(0, w, 0, h);
}

}  // namespace

void SetColorFormOpener(ColorFormOpener opener) {
    std::lock_guard hold(openerLock);
    Opener() = std::move(opener);
}

ColorExample::ColorExample(String name, int topValue, int leftValue, int widthValue, int heightValue,
                           Color colorValue, String tooltipValue)
    : Control(std::move(name), topValue, leftValue, widthValue, heightValue), color(colorValue) {
    SetTooltip(std::move(tooltipValue));
}

ColorExample::~ColorExample() = default;

void ColorExample::OnDraw() {
    const OwnDrawingFrame ownFrame;
    DrawBorder(Color(borderColor));
    FillWith(color, width, height);
}

void ColorExample::OnLeftClick(MouseEventArgs&) { colorChanged(SharedAs<ColorExample>(), color); }

void ColorExample::OnLeftDrag(MouseEventArgs& e) {
    if (!e.leftButton) OnLeftClick(e);
}

ColorSelector::ColorSelector(String name, int topValue, int leftValue, int widthValue, int heightValue,
                             Color* variable)
    : Control(std::move(name), topValue, leftValue, widthValue, heightValue), variable_(variable) {}

ColorSelector::~ColorSelector() = default;

void ColorSelector::OnUpdate() {
    if (!variable_) return;
    const Color current = LoadColor(variable_);
    if (current != Color(lastColor_)) lastColor_ = current;
}

void ColorSelector::OnDraw() {
    const OwnDrawingFrame ownFrame;
    DrawBorder(Color(borderColor));
    if (variable_) FillWith(LoadColor(variable_), width, height);
}

void ColorSelector::OnLeftClick(MouseEventArgs& e) {
    if (e.consumed || !HitTest(e)) return;
    if (const ColorFormOpener open = CopyOpener()) {
        // The callback owns a shared pointer to the selector, so the selector lives as long as the
        // callback is kept.
        open(variable_, [self = SharedAs<ColorSelector>()](Color chosen) { self->colorChanged(self, chosen); });
    }
    // Consumed even when no opener is installed.
    e.consumed = true;
}

void ColorSelector::OnLeftDrag(MouseEventArgs& e) { OnLeftClick(e); }
