/*
 * Builds a multisampled render target and hands its first colour texture to GuiComposite, which
 * averages it onto the bound target. Initialize makes the textures, attaches them and reports
 * completeness; DrawComposite does nothing until a colour texture exists. The texture lists also
 * record what the destructor has to delete.
 */
#include "gui/framebuffer/Framebuffer.h"

#include "foundation/logging/Log.h"
#include "gl/textures/FramebufferStatus.h"
#include "gl/window/ThreadContract.h"
#include "gui/framebuffer/GuiComposite.h"
#include "platform/window/GLWindow.h"

Framebuffer::Framebuffer(std::int32_t w, std::int32_t h, std::int32_t sampleCount, bool withDepth)
    : width(w), height(h), samples(sampleCount), depth(withDepth) {}

Framebuffer::~Framebuffer() {
    if (!platform::GLWindow::IsContextCurrent()) return;
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (!colorTextures.empty()) glDeleteTextures(GLsizei(colorTextures.size()), colorTextures.data());
    if (!depthTextures.empty()) glDeleteTextures(GLsizei(depthTextures.size()), depthTextures.data());
}

namespace {

// Colour and depth textures share one fixed-sample-locations setting (GL_FALSE) and get the same
// sample count: a framebuffer whose attachments differ in either is incomplete.
GLuint MakeMultisampleTexture(GLsizei samples, GLenum format, GLsizei width, GLsizei height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, format, width, height, GL_FALSE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    return texture;
}

}  // namespace

bool Framebuffer::Initialize() {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    GuiComposite::Build();
    if (framebuffer == 0) glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);

    const GLuint color = MakeMultisampleTexture(samples, GL_RGBA8, width, height);
    // The list's length picks the attachment point, so the push has to come afterwards: a first
    // call attaches to GL_COLOR_ATTACHMENT0, a second to GL_COLOR_ATTACHMENT1.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + colorTextures.size()),
                           GL_TEXTURE_2D_MULTISAMPLE, color, 0);
    colorTextures.push_back(color);

    if (depth) {
        const GLuint depthStencil = MakeMultisampleTexture(samples, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D_MULTISAMPLE,
                               depthStencil, 0);
        // A repeated call takes over the single depth-stencil attachment; the earlier texture
        // stays in the list until the destructor deletes it.
        depthTextures.push_back(depthStencil);
    }

    // Has to run before framebuffer 0 is bound again, because the check reads whatever is bound.
    const bool complete = CheckFramebufferStatus();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

void Framebuffer::DrawComposite() const {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (colorTextures.empty()) return;
    GuiComposite::Draw(colorTextures.front(), samples);
}

GLuint Framebuffer::CompositeProgram() { return GuiComposite::Program(); }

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
