/*
 * Turns a framebuffer status into the log text that names it. Both functions share one switch over
 * the known statuses; the second lets through only part of them and sends the rest down the first
 * one's unknown path, so the text around the name is built in one place.
 */
#include "gl/textures/FramebufferStatus.h"

namespace GL {

String FramebufferStatusText(GLenum status) {
    // Stays as it is for a status no case matches, GL_FRAMEBUFFER_COMPLETE among them, so callers
    // should ask only after a check has failed.
    const char* name = "Unknown ERROR";
    switch (status) {
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
            name = "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
            name = "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
            name = "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
            name = "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
            name = "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
            name = "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
            break;
        case GL_FRAMEBUFFER_UNSUPPORTED:
            name = "GL_FRAMEBUFFER_UNSUPPORTED";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
            name = "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
            break;
        default:
            break;
    }
    return String("CheckFramebufferStatus() ERROR:\n\t") + name + "\n";
}

String FrameBufferObjectStatusText(GLenum status) {
    switch (status) {
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        case GL_FRAMEBUFFER_UNSUPPORTED:
            return FramebufferStatusText(status);
        default:
            // No case above has the value 0, so this yields the "Unknown ERROR" text.
            // GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE, for one, ends here although
            // FramebufferStatusText can name it.
            return FramebufferStatusText(0);
    }
}

}  // namespace GL
