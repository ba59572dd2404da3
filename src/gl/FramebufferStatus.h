#pragma once
// The log text that names why a framebuffer is incomplete, shared by every
// framebuffer check so the reasons read the same in all logs.
#include <GL/glew.h>

#include "foundation/String.h"

namespace GL {

// "CheckFramebufferStatus() ERROR:\n\t" + the status name + "\n"; the name is
// "Unknown ERROR" for statuses without one here.
String FramebufferStatusText(GLenum status);

}  // namespace GL
