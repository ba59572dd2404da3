#include "gui/framebuffer/Framebuffer.h"

#include "foundation/logging/Log.h"
#include "gl/textures/FramebufferStatus.h"
#include "gl/window/ThreadContract.h"

bool Framebuffer::CheckFramebufferStatus() {
    CHECK_CURRENT_CONTEXT();
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        GLint sampleCount = 0;
        glGetIntegerv(GL_SAMPLES, &sampleCount);
        const char* multisampling = glIsEnabled(GL_MULTISAMPLE) ? "1" : "0";
        Log(String("Framebuffer Complete: Samples (") + multisampling + ", " +
                String(int(sampleCount)) + ")",
            true);
        return true;
    }
    Log("There was an error generating the proper framebuffer.", true);
    Log(GL::FramebufferStatusText(status) + String(unsigned(status)), true);
    return false;
}
