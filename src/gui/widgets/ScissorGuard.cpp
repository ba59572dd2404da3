/*
 * Saves the scissor state, sets a clipping rectangle and puts the state back, with active_ keeping
 * each push paired with one pop.
 */
#include "gui/widgets/ScissorGuard.h"

#include <GL/glew.h>

#include "gl/view/Viewport.h"
#include "gui/controls/Control.h"

ScissorGuard::ScissorGuard(const std::shared_ptr<Control>& control) {
    const float sx = GL::GetCellScaleX();
    const float sy = GL::GetCellScaleY();
    // Each product is cut to an int: left 5 at a scale of 1.5 gives 7.
    Set(int(float(Control::GetAbsoluteLeft(control)) * sx), int(float(Control::GetAbsoluteBottomInverted(control)) * sy),
        int(float(control->GetWidth()) * sx), int(float(control->GetHeight()) * sy));
}

void ScissorGuard::Set(int x, int y, int width, int height) {
    if (active_) return;
    glPushAttrib(GL_SCISSOR_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    active_ = true;
}

void ScissorGuard::End() {
    if (!active_) return;
    glPopAttrib();
    active_ = false;
}
