// Drawing the drop-down box: main thread, in the box's own frame.
#include <GL/glew.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/threads/FrameDemand.h"
#include "foundation/time/Clock.h"
#include "gl/drawing/GuiTextureGuard.h"
#include "gl/drawing/IntQuads.h"
#include "gl/drawing/StencilClip.h"
#include "gl/window/GLState.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/StencilClipControl.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/widgets/DropDownBox.h"

namespace {

constexpr Color ListBorderColor(0, 0, 250, 255);
constexpr Color DisabledTextColor(128, 128, 128, 255);
constexpr Color EmptyBoxColor(24, 24, 24, 255);
// An entry's tooltip shows after this much hovering.
constexpr double TooltipDelayMs = 1000;

Color AtGuiOpacity(Color c) {
    c.a = GuiOpacity;
    return c;
}

}  // namespace

void DropDownBox::OnDraw() {
    const OwnDrawingFrame ownFrame;
    if (!DefaultFont) return;
    const int w = width, h = height;
    RememberDrawnFrame(h);
    const bool empty = GetCount() == 0;
    if (disabled || empty)
        DrawBackground(EmptyBoxColor);
    else
        DrawTexture(*background_);

    GL::StencilClipGuard clipGuard;
    GL::StencilClipControlCopy(clipGuard.Active(), GetShared());
    {
        std::lock_guard lock(entryLock_);
        if (selected_ >= 0 && selected_ < int(entries_.size()))
            DefaultFont->DrawText(AtGuiOpacity(disabled ? DisabledTextColor : Color(foregroundColor)), 2, 2,
                                  entries_[selected_].text);
    }
    {
        const bool pressed = GetCurrentMouseEvent().leftButton && IsMouseOver();
        const int aw = arrow_->GetWidth() / 2, ah = arrow_->GetHeight() / 2;
        const int x = w - aw - 2, y = pressed ? h / 2 : h / 3;
        GuiTextureGuard texturing;
        glColor4ub(255, 255, 255, GuiOpacity);
        arrow_->Bind();
        GL::DrawTexturedQuadInt(0, 1, 0, 1, x, x + aw, y, y + ah);
    }
    clipGuard.End();
    DrawBorder(ListBorderColor);
    // The open list's tooltips are drawn over the list, after the tree.
}

void DropDownBox::RememberDrawnFrame(int h) {
    // Where the box lies in the window, through the matrices it is drawn
    // with: a scrolled list moves its rows without moving their tops.
    std::array<double, 16> projection{};
    std::array<GLint, 4> viewport{};
    glGetDoublev(GL_MODELVIEW_MATRIX, drawnFrame_.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    const auto windowY = [&](double y) {
        const glm::dvec4 eye = glm::make_mat4(drawnFrame_.data()) * glm::dvec4(0.0, y, 0.0, 1.0);
        const glm::dvec4 clip = glm::make_mat4(projection.data()) * eye;
        return viewport[1] + (clip.y / clip.w + 1.0) * 0.5 * viewport[3];
    };
    const double topY = windowY(0.0), bottomY = windowY(double(h));
    if (h <= 0 || topY == bottomY) return;
    const double pixelsPerUnit = std::abs(topY - bottomY) / double(h);
    const double lowY = std::min(topY, bottomY), highY = std::max(topY, bottomY);
    roomBelow_ = int((lowY - viewport[1]) / pixelsPerUnit);
    roomAbove_ = int((viewport[1] + viewport[3] - highY) / pixelsPerUnit);
    drawn_ = true;
}

void DropDownBox::DrawOpenList() {
    if (!expanded_ || !drawn_ || !DefaultFont) return;
    GL::MatrixGuard matrix;
    glLoadMatrixd(drawnFrame_.data());
    GL::AttribGuard saved(GL_ENABLE_BIT | GL_SCISSOR_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    const DrawOriginShift atBox(-DrawOrigin().x, -DrawOrigin().y);
    DrawList(DefaultFont->GetLineHeight());
    // Over the list and unclipped: a tooltip wider or lower than the list
    // would otherwise be cut at its edge.
    DrawHoveredTooltip(DefaultFont->GetLineHeight());
}

void DropDownBox::DrawList(int lineHeight) {
    const int w = width, list = listHeight_;
    // The list's rows lie under the box's line, or end at its top edge.
    const int firstRow = upward_ ? -list : lineHeight;
    const int bottom = upward_ ? 0 : int(height) + list;
    {
        GuiTextureGuard texturing;
        glColor4ub(255, 255, 255, GuiOpacity);
        background_->Bind();
        GL::DrawTexturedQuadInt(0, 1, 0, 1, 1, w - 1, firstRow + 1, bottom - 1);
    }
    const Color frame = IsMouseOver() ? Color(highlightColor) : ListBorderColor;
    glColor4ub(frame.r, frame.g, frame.b, GuiOpacity);
    glLineWidth(1.25f);
    glBegin(GL_LINE_LOOP);
    glVertex2i(1, firstRow + 1);
    glVertex2i(1, bottom - 1);
    glVertex2i(w, bottom - 1);
    glVertex2i(w, firstRow + 1);
    glEnd();
    glLineWidth(1.0f);

    const int hovered = hovered_;
    std::lock_guard lock(entryLock_);
    for (int i = 0; i < int(entries_.size()); ++i) {
        const Color colour = i == hovered ? Color(highlightColor) : Color(foregroundColor);
        DefaultFont->DrawText(AtGuiOpacity(colour), 2, firstRow + i * lineHeight + 2, entries_[i].text);
    }
}

void DropDownBox::DrawHoveredTooltip(int lineHeight) {
    const int hovered = hovered_;
    String tooltip;
    {
        std::lock_guard lock(entryLock_);
        if (hovered < 0 || hovered >= int(entries_.size())) return;
        tooltip = entries_[hovered].tooltip;
    }
    if (tooltip.empty()) return;
    if (const double hoveredFor = MonotonicMilliseconds() - GetHoverStartTime(); !(hoveredFor > TooltipDelayMs)) {
        // It shows on the clock, with no event to wake the loop.
        FrameDemand::RequestAt(GetHoverStartTime() + TooltipDelayMs + 1.0);
        return;
    }
    // In window coordinates, over everything the clip and scissor would cut.
    const MouseEventArgs mouse = GetCurrentMouseEvent();
    GL::AttribGuard saved(GL_ENABLE_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    GL::MatrixGuard matrix;
    glLoadIdentity();
    DefaultFont->DrawTextBoxed(AtGuiOpacity(ColorWhite), mouse.x, mouse.y + lineHeight + 5, tooltip,
                               Color(0, 0, 0, GuiOpacity));
}
