// A docked MinimalForm's drawing: a grey panel with its border, the tab on
// its inner side with the title, and the children unless it is hidden.
// Main thread only. As written for the docked form, this takes no DrawLock
// and sets no clip: the children are drawn from a copy of the list.
#include <GL/glew.h>

#include "gl/drawing/GuiTextureGuard.h"
#include "gl/drawing/IntQuads.h"
#include "gl/window/GLState.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/frames/MinimalForm.h"

void MinimalForm::Draw() {
    if (detached) {
        Form::Draw();
        return;
    }
    if (hidden || width <= 0 || height <= 0) return;
    const OwnDrawingFrame ownFrame(left, top);
    OnDraw();
    if (autoHideState != StateHidden) {
        const ChildList list = CopyChildren();
        for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->Draw();
    }
    OnDrawOverlay();
}

void MinimalForm::OnDraw() {
    if (detached) {
        Form::OnDraw();
        return;
    }
    const OwnDrawingFrame ownFrame;
    if (drawBackground) {
        const Color c = backgroundColor;
        glColor4ub(c.r, c.g, c.b, GuiOpacity);
        GL::DrawQuadInt(0, width, 0, height);
    }
    DrawBorder(DockedBorder);
    if (dockEdge == EdgeTop || dockEdge == EdgeBottom)
        DrawHorizontalTab();
    else if (dockEdge == EdgeLeft || dockEdge == EdgeRight)
        DrawVerticalTab();
}

void MinimalForm::DrawTab(int x, int y, int w, int h) {
    {
        GuiTextureGuard texturing;
        glColor4ub(DefaultForegroundColor.r, DefaultForegroundColor.g, DefaultForegroundColor.b, GuiOpacity);
        glActiveTexture(GL_TEXTURE0);
        fillPicture->Bind();
        GL::DrawTexturedQuadInt(0, 1, 0, 1, x, x + w, y, y + h);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    const Color outline = IsMouseOver() ? Color(highlightColor) : DockedBorder;
    glColor4ub(outline.r, outline.g, outline.b, GuiOpacity);
    glLineWidth(1.25f);
    glBegin(GL_LINE_STRIP);
    glVertex2i(x, y);
    glVertex2i(x, y + h);
    glVertex2i(x + w, y + h);
    glVertex2i(x + w, y);
    glVertex2i(x, y);
    glEnd();
    glLineWidth(1.0f);
}

namespace {

void DrawTitleCentred(const String& title, double x, double y) {
    if (!DefaultFont) return;
    Color colour = DefaultForegroundColor;
    colour.a = GuiOpacity;
    DefaultFont->DrawTextCentered(colour, x, y, title);
}

}  // namespace

void MinimalForm::DrawHorizontalTab() {
    const int toggleWidth = autoHideBox->width, toggleHeight = autoHideBox->height, length = tabLength;
    GL::MatrixGuard matrix;
    // Below the form at the top edge, above it at the bottom.
    glTranslatef(0.0f, dockEdge == EdgeTop ? float(height) : float(-toggleHeight - 4), 0.0f);
    DrawTab(0, 0, length, toggleHeight + 4);
    DrawTitleCentred(GetText(), toggleWidth + (length - toggleWidth) / 2, 0);
}

void MinimalForm::DrawVerticalTab() {
    const int toggleWidth = autoHideBox->width, length = tabLength;
    const int centre = toggleWidth + (length - toggleWidth) / 2;
    GL::MatrixGuard matrix;
    // Right of the form at the left edge, left of it at the right edge; the
    // title runs along the tab.
    const bool leftEdge = dockEdge == EdgeLeft;
    glTranslatef(leftEdge ? float(width) : float(-toggleWidth - 4), 0.0f, 0.0f);
    DrawTab(0, 0, toggleWidth + 4, length);
    if (leftEdge) {
        glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
        DrawTitleCentred(GetText(), centre, -15);
    } else {
        glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
        DrawTitleCentred(GetText(), -centre, 0);
    }
}
