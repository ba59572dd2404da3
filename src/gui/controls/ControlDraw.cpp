// Drawing a control and its subtree, and the three drawing helpers. Main
// thread only, inside the GUI's 2D projection (y down). Controls draw at the
// running origin (DrawOrigin.h); the helpers place their vertices there.
#include <GL/glew.h>

#include <cassert>
#include <optional>

#include "gl/drawing/GuiTextureGuard.h"
#include "gl/drawing/StencilClip.h"
#include "gl/textures/TextureHandle.h"
#include "gl/window/GLState.h"
#include "gui/controls/Control.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/DrawnArea.h"
#include "gui/controls/MouseThread.h"
#include "gui/controls/StencilClipControl.h"
#include "platform/window/GLWindow.h"

namespace {

// Drawing needs the render context; the mouse input thread has none, and a
// handler that reached a drawing helper would draw nowhere.
void AssertMayDraw() {
    assert(!IsInMouseHandler());
    assert(platform::GLWindow::IsContextCurrent());
}

void SetColorAtGuiOpacity(const Color& c) { glColor4ub(c.r, c.g, c.b, GuiOpacity); }

}  // namespace

void Control::Draw() {
    if (hidden || width <= 0 || height <= 0) return;
    AssertMayDraw();
    // A clipping control keeps a frame of its own: its stencil rectangle is
    // drawn, and later taken back, under the matrix it was begun with.
    std::optional<OwnDrawingFrame> ownFrame;
    std::optional<DrawOriginShift> shift;
    if (clip)
        ownFrame.emplace(left, top);
    else
        shift.emplace(left, top);
    GL::StencilClipGuard clipGuard;
    if (clip) GL::StencilClipControl(clipGuard.Active(), GetShared());

    if (drawBackground) DrawBackground(backgroundColor);
    if (drawBeforeChildren) OnDraw();
    {
        std::lock_guard lock(DrawLock);
        const ChildList list = CopyChildren();
        // Back to front: the front child ends on top.
        // A child out of a scrolled view is skipped, unless it is expanded
        // (an open drop-down list reaches beyond the child's rectangle).
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (!DrawnArea::HidesChild(*this, **it) || (*it)->IsExpanded()) (*it)->Draw();
    }
    if (!drawBeforeChildren) OnDraw();
    OnDrawOverlay();
    clipGuard.End();

    if (drawBorder) DrawBorder(IsMouseOver() ? DefaultHighlightColor : Color(borderColor));
}

void Control::OnDraw() {}

void Control::OnDrawOverlay() {}

void Control::DrawBorder(const Color& color) {
    AssertMayDraw();
    SetColorAtGuiOpacity(IsMouseOver() ? Color(highlightColor) : color);
    glLineWidth(1.0f);
    // The left edge at x = 1 and the right one at x = width: one-pixel lines
    // on those integer coordinates land inside the control's pixels.
    const DrawOffset o = DrawOrigin();
    const int w = width, h = height;
    glBegin(GL_LINE_STRIP);
    glVertex2i(o.x + 1, o.y);
    glVertex2i(o.x + 1, o.y + h - 1);
    glVertex2i(o.x + w, o.y + h - 1);
    glVertex2i(o.x + w, o.y);
    glVertex2i(o.x + 1, o.y);
    glEnd();
}

void Control::DrawTexture(const TextureHandle& texture) {
    AssertMayDraw();
    GuiTextureGuard texturing;
    SetColorAtGuiOpacity(DefaultForegroundColor);
    texture.Bind();
    const DrawOffset o = DrawOrigin();
    const int w = width, h = height;
    // t = 1 at the top: a texture stored bottom row first shows upright.
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(0, 1);
    glVertex2i(o.x, o.y);
    glTexCoord2f(0, 0);
    glVertex2i(o.x, o.y + h);
    glTexCoord2f(1, 0);
    glVertex2i(o.x + w, o.y + h);
    glTexCoord2f(1, 1);
    glVertex2i(o.x + w, o.y);
    glEnd();
}

void Control::DrawBackground(const Color& color) {
    AssertMayDraw();
    SetColorAtGuiOpacity(color);
    const DrawOffset o = DrawOrigin();
    const int w = width, h = height;
    glBegin(GL_TRIANGLE_FAN);
    glVertex2i(o.x, o.y);
    glVertex2i(o.x, o.y + h);
    glVertex2i(o.x + w, o.y + h);
    glVertex2i(o.x + w, o.y);
    glEnd();
}
