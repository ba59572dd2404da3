#pragma once
// The stencil clip sized by a control: drawing is confined to the rectangle
// (0, 0)-(GetWidth, GetHeight) at the current origin. The flag belongs to a
// GL::StencilClipGuard, which ends the clip.
#include <memory>

class Control;

namespace GL {

void StencilClipControl(bool& active, const std::shared_ptr<Control>& control);
// The same for a copy of the pointer; begins a new clip whatever the flag said.
void StencilClipControlCopy(bool& active, std::shared_ptr<Control> control);

}  // namespace GL
