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

GLWorkerContext WorkerContextFor(const platform::GLWindow::BackgroundContext& shared) {
    GLWorkerContext worker;
    worker.makeCurrent = [shared] { return shared.MakeCurrent(); };
    worker.isContextCurrent = [] { return platform::GLWindow::IsContextCurrent(); };
    // Objects a worker task made become usable by the render context only
    // once the commands that made them have completed, so a task ends with a
    // fence rather than a bare flush.
    worker.flush = [] { WaitForCommandsToComplete(); };
    return worker;
}

}  // namespace GL
