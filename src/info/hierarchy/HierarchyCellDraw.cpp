// The drawing of the tree rows' connector columns and arrows, in the
// connector green at the GUI's alpha.
#include <GL/glew.h>

#include "gl/textures/TextureHandle.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/GuiColors.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "info/hierarchy/HierarchyItemControl.h"

namespace {

void ConnectorColour() {
    glColor4ub(ColorHierarchyBar.r, ColorHierarchyBar.g, ColorHierarchyBar.b, GuiOpacity);
    glLineWidth(2.0f);
}

void Line(float x0, float y0, float x1, float y1) {
    glBegin(GL_LINES);
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
    glEnd();
}

}  // namespace

void HierarchyItemControl::ChildVerticalBar::OnDraw() {
    const OwnDrawingFrame ownFrame;
    // A blank bar draws nothing but keeps its width, so the cells after it stay in their columns.
    if (blank) return;
    const float w = float(width), h = float(height);
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT);
    ConnectorColour();
    // Runs two units past both edges, so the lines of neighbouring rows join.
    Line(w / 2, -2, w / 2, h + 2);
    glPopAttrib();
}

void HierarchyItemControl::ChildArrow::OnDraw() {
    const OwnDrawingFrame ownFrame;
    const int u = DefaultFont ? DefaultFont->GetLineHeight() : 16;
    const int w = width, h = height;
    const int b = u / 2, c = h / 2;
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT);
    ConnectorColour();
    // With a 16-unit line, a nested arrow is 32 wide: the vertical is at x 8, the branch runs from
    // 8 to 24 at mid-height. A last child's vertical stops there, since no sibling follows.
    if (relativeDepth > 1) {
        Line(float(b), float(c), float(w - b), float(c));
        Line(float(b), -2, float(b), float(lastChild ? c : h + 2));
    }
    // Starts the line to the children at x 24 in that example, which is where the child row's own
    // vertical falls.
    if (hasChildren && expanded) Line(float(w - b), float(c), float(w - b), float(h + 2));
    glPopAttrib();
    if (!hasChildren) return;
    const TextureHandle& icon = expanded ? *expandedIcon_ : *collapsedIcon_;
    icon.Draw(w - iconSize - 1, (h - iconSize) / 2, iconSize, iconSize, GuiOpacity, false);
}
