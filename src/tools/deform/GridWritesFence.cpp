/*
 * Mark finishes building a fence before publishing it under the lock, and Wait copies the pointer
 * under the same lock but blocks outside it, so a long wait does not hold up the next Mark.
 */
#include "tools/deform/GridWritesFence.h"

#include <GL/glew.h>

struct GridWritesFence::Fence {
    GLsync sync = nullptr;
    ~Fence() {
        // Runs on whichever thread drops the last reference.
        if (sync) glDeleteSync(sync);
    }
};

void GridWritesFence::Mark() {
    glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT);
    auto fence = std::make_shared<Fence>();
    fence->sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The worker's wait flushes only its own context; without a fence the
    // pass is waited for here.
    if (fence->sync)
        glFlush();
    else
        glFinish();
    std::lock_guard hold(lock_);
    latest_ = std::move(fence);
}

void GridWritesFence::Wait() {
    std::shared_ptr<Fence> fence;
    {
        std::lock_guard hold(lock_);
        fence = latest_;
    }
    if (!fence || !fence->sync) return;
    const GLuint64 oneSecond = 1'000'000'000ull;
    while (glClientWaitSync(fence->sync, 0, oneSecond) == GL_TIMEOUT_EXPIRED) {
    }
}
