#pragma once
// The log text that names why a framebuffer is incomplete, shared by every
// framebuffer check so the reasons read the same in all logs.
#include <GL/glew.h>

#include "foundation/text/String.h"

namespace GL {

// "CheckFramebufferStatus() ERROR:\n\t" + the status name + "\n"; the name is
// "Unknown ERROR" for statuses without one here.
String FramebufferStatusText(GLenum status);

// The same text for the named off-screen framebuffers (FrameBufferObject),
// whose log names only the incomplete attachment, missing attachment,
// incomplete draw buffer, incomplete read buffer and unsupported statuses;
// every other status reads "Unknown ERROR" there.
String FrameBufferObjectStatusText(GLenum status);

}  // namespace GL
