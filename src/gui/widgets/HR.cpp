/*
 * Draws the rule from the control's size at each draw, and puts back the colour and line width it
 * changes.
 */
#include "gui/widgets/HR.h"

#include <GL/glew.h>

#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"

HR::HR(String name, int topValue, int leftValue, int widthValue, int heightValue)
    : Control(std::move(name), topValue, leftValue, widthValue, heightValue) {}

HR::~HR() = default;

void HR::SetBounds(int topValue, int leftValue, int widthValue, int) {
    // Hands the current height back to the base, so the offered one has no effect.
    Control::SetBounds(topValue, leftValue, widthValue, height);
}

bool HR::HitTest(const MouseEventArgs&) { return false; }

void HR::OnDraw() {
    const OwnDrawingFrame ownFrame;
    const int w = width, h = height;
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT);
    glColor4ub(255, 255, 255, GuiOpacity);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    // Halved as a float: a height of 5 puts the line at 2.5, not 2.
    glVertex2f(0.0f, float(h) / 2.0f);
    glVertex2f(float(w), float(h) / 2.0f);
    glEnd();
    glPopAttrib();
}
