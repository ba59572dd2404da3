#include "gl/window/CommandFence.h"

#include <GL/glew.h>

namespace GL {

void WaitForCommandsToComplete() {
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence) {
        glFinish();
        return;
    }
    const GLuint64 oneSecond = 1'000'000'000ull;
    while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, oneSecond) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(fence);
}

}  // namespace GL
