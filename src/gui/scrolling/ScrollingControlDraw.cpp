// Drawing the scrolling control: the bars, the content moved by the scroll
// offsets and cut to the visible area, the border around that area and the
// grey shade of a disabled control. Main thread only.
#include <GL/glew.h>

#include <optional>

#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/DrawnArea.h"
#include "gui/controls/TreeState.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/ScissorGuard.h"

namespace {

const Color DisabledShade(24, 24, 24, 255);

}  // namespace

void ScrollingControl::Draw() {
    if (hidden || width <= 0 || height <= 0) return;
    // DrawLock before scrollLock, as everywhere; the parent that draws this
    // control holds DrawLock already.
    std::lock_guard drawing(DrawLock);
    std::lock_guard scrolling(scrollLock);
    const OwnDrawingFrame ownFrame(left, top);
    if (drawBackground) DrawBackground(DefaultForegroundColor);
    int visibleWidth = width, visibleHeight = height;
    if (content) DrawContent(content, visibleWidth, visibleHeight);
    if (drawBorder && content) DrawVisibleAreaBorder(visibleWidth, visibleHeight);
    if (disabled) DrawDisabledShade();
}

void ScrollingControl::DrawContent(const ControlPtr& c, int& visibleWidth, int& visibleHeight) {
    GL::MatrixGuard matrix;
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    const float x0 = GetScrollX(), y0 = GetScrollY();
    horizontalScrollbar->Draw();
    verticalScrollbar->Draw();
    if (!verticalScrollbar->hidden) visibleWidth -= verticalScrollbar->width;
    if (!horizontalScrollbar->hidden) visibleHeight -= horizontalScrollbar->height;
    ScissorGuard scissor;
    if (clip) {
        const ControlPtr self = GetShared();
        const float sx = GL::GetCellScaleX(), sy = GL::GetCellScaleY();
        scissor.Set(int(float(GetAbsoluteLeft(self)) * sx),
                    int(float(GetAbsoluteTopInverted(self) - visibleHeight) * sy), int(float(visibleWidth) * sx),
                    int(float(visibleHeight) * sy));
    }
    glTranslatef(-x0, -y0, 0.0f);
    // Only the content's items near the visible area draw: the scissor
    // would discard the others, which a long list has by the hundred. The
    // area is in the content's frame, which sits at its left and top.
    std::optional<DrawnArea> area;
    if (clip && drawsOnlyItemsInView)
        area.emplace(*c, int(x0) - c->left, int(y0) - c->top, visibleWidth, visibleHeight);
    c->Draw();
    area.reset();
    scissor.End();
}

void ScrollingControl::DrawVisibleAreaBorder(int a, int b) {
    const Color c = IsMouseOver() ? DefaultHighlightColor : Color(borderColor);
    glColor4ub(c.r, c.g, c.b, GuiOpacity);
    glLineWidth(1.0f);
    glBegin(GL_LINE_STRIP);
    glVertex2i(1, 0);
    glVertex2i(1, b - 1);
    glVertex2i(a, b - 1);
    glVertex2i(a, 0);
    glVertex2i(1, 0);
    glEnd();
}

void ScrollingControl::DrawDisabledShade() {
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glEnable(GL_BLEND);
    const std::uint8_t opacity = GuiOpacity;
    GuiOpacity = std::uint8_t(opacity / 3);
    DrawBackground(DisabledShade);
    GuiOpacity = opacity;
}
