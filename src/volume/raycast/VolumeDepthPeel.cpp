#include "volume/raycast/VolumeDepthPeel.h"

#include <glm/matrix.hpp>

#include <algorithm>
#include <vector>

#include "foundation/logging/Log.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/window/GLState.h"
#include "gl/window/ThreadContract.h"
#include "gui/framebuffer/Framebuffer.h"
#include "platform/window/GLWindow.h"
#include "platform/window/MainThreadCall.h"

namespace {

GLuint NewImage(GLenum internalFormat, std::int32_t width, std::int32_t height) {
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, internalFormat, width, height);
    // Every image is read texel by texel. Colours and normals too: with the
    // default linear filter a lookup that rounding puts off the texel centre blends
    // in the neighbour, and a zero normal (a pixel the lighting must leave
    // alone) stops being zero.
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (internalFormat == GL_DEPTH24_STENCIL8) {
        glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A compatibility-profile setting the direct-state calls do not take.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    }
    return texture;
}

// Detaches and deletes what the bound framebuffer has at attachment, if anything.
void DropImage(GLuint& texture, GLenum attachment) {
    if (texture == 0) return;
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    glDeleteTextures(1, &texture);
    texture = 0;
}

// Before the first allocation there is nothing to clear.
void ClearColour(GLuint texture) {
    if (texture == 0) return;
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearTexImage(texture, 0, GL_RGBA, GL_FLOAT, zero);
}

void ClearDepth(GLuint texture, bool far) {
    if (texture == 0) return;
    // Depth in the upper 24 bits, stencil in the lower 8.
    const GLuint value = far ? 0u : 0xFFFFFFFFu;
    glClearTexImage(texture, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, &value);
}

}  // namespace

VolumeDepthPeel::~VolumeDepthPeel() {
    std::vector<GLuint> framebuffers = {nearFramebuffer, farFramebuffer, rayCastFramebuffer, outputFramebuffer};
    std::vector<GLuint> textures = {nearDepth, farDepth, rayCastDepth, rayCastColour, rayCastNormal, outputColour};
    for (const PeelLayer& layer : layers) {
        framebuffers.push_back(layer.framebuffer);
        textures.insert(textures.end(), {layer.depth, layer.colour, layer.normal});
    }
    std::erase(framebuffers, 0u);
    std::erase(textures, 0u);
    if (framebuffers.empty() && textures.empty()) return;
    // Framebuffers belong to the render context: only the main thread,
    // with it current, can delete them. Once the context is gone nothing
    // runs the task, and nothing is left to delete.
    auto release = [framebuffers, textures] {
        glDeleteFramebuffers(GLsizei(framebuffers.size()), framebuffers.data());
        glDeleteTextures(GLsizei(textures.size()), textures.data());
    };
    if (platform::IsMainThread() && platform::GLWindow::IsContextCurrent())
        release();
    else
        RenderTaskQueue::Post(release, "VolumeDepthPeel::Release");
}

void VolumeDepthPeel::Attach(GLuint* depth, const std::array<GLuint*, 2>& colours, std::int32_t width,
                             std::int32_t height, std::array<GLenum, 2>* drawBuffers) {
    if (depth) {
        DropImage(*depth, GL_DEPTH_STENCIL_ATTACHMENT);
        *depth = NewImage(GL_DEPTH24_STENCIL8, width, height);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, *depth, 0);
    }
    for (std::size_t j = 0; j < colours.size(); ++j) {
        if (!colours[j]) continue;
        const GLenum attachment = GLenum(GL_COLOR_ATTACHMENT0 + j);
        if (drawBuffers) (*drawBuffers)[j] = attachment;
        DropImage(*colours[j], attachment);
        *colours[j] = NewImage(GL_RGBA16F, width, height);
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, *colours[j], 0);
    }
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
}

bool VolumeDepthPeel::Build(GLuint& framebuffer, GLuint* depth, const std::array<GLuint*, 2>& colours,
                            std::int32_t width, std::int32_t height, std::array<GLenum, 2>* drawBuffers) {
    if (framebuffer == 0) glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    Attach(depth, colours, width, height, drawBuffers);
    return Framebuffer::CheckFramebufferStatus();
}

bool VolumeDepthPeel::Init(std::int32_t width, std::int32_t height) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (width <= allocatedWidth && height <= allocatedHeight) return true;
    width = std::max(width, allocatedWidth);
    height = std::max(height, allocatedHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, GL::DefaultFramebuffer);
    GL::AttribGuard attribGuard(GL_ALL_ATTRIB_BITS);

    const auto allocate = [&]() -> bool {
        for (PeelLayer& layer : layers) {
            if (!Build(layer.framebuffer, &layer.depth, {&layer.colour, &layer.normal}, width, height,
                       &layer.drawBuffers)) {
                Log("Failed VDP Init 1!");
                return false;
            }
        }
        for (auto [framebuffer, depth] : {std::pair{&nearFramebuffer, &nearDepth}, {&farFramebuffer, &farDepth}}) {
            if (!Build(*framebuffer, depth, {nullptr, nullptr}, width, height)) {
                Log("Failed VDP Init 2!");
                return false;
            }
        }
        if (!Build(rayCastFramebuffer, &rayCastDepth, {&rayCastColour, &rayCastNormal}, width, height) ||
            !Build(outputFramebuffer, nullptr, {&outputColour, nullptr}, width, height)) {
            Log("Failed VDP Init 3!");
            return false;
        }
        return true;
    };
    const bool ok = allocate();
    // Also after a failure: the caller's drawing must not land in a
    // half-made framebuffer of ours.
    glBindFramebuffer(GL_FRAMEBUFFER, GL::DefaultFramebuffer);
    if (ok) {
        allocatedWidth = width;
        allocatedHeight = height;
    }
    return ok;
}

void VolumeDepthPeel::ClearLayers() {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    for (const PeelLayer& layer : layers) {
        ClearColour(layer.colour);
        ClearColour(layer.normal);
        ClearDepth(layer.depth, false);
    }
    ClearColour(rayCastColour);
    ClearColour(rayCastNormal);
    ClearColour(outputColour);
    ClearDepth(nearDepth, false);
    ClearDepth(rayCastDepth, false);
    ClearDepth(farDepth, true);
}

glm::dvec3 GetEyePosition(const glm::dmat4& view) {
    const glm::dmat4 inverse = glm::inverse(view);
    return glm::dvec3(inverse[3]) / inverse[3][3];
}
