/*
 * Starts a stencil clip from the size a control has at that moment; the control pointer must not
 * be empty.
 */
#include "gui/controls/StencilClipControl.h"

#include "gl/drawing/StencilClip.h"
#include "gui/controls/Control.h"

namespace GL {

void StencilClipControl(bool& active, const std::shared_ptr<Control>& control) {
    BeginStencilClip(active, control->GetWidth(), control->GetHeight());
}

void StencilClipControlCopy(bool& active, std::shared_ptr<Control> control) {
    // Clearing the flag first makes the call below start afresh.
    active = false;
    StencilClipControl(active, control);
}

}  // namespace GL
