/*
 * Draws a texture on a panel or over the viewport, choosing the shader program by the texture's
 * target. SetTexture asks OpenGL for target and size once and stores them with the name under
 * textureLock_, so the getters and GetTextureCorners need no OpenGL context. DrawContent takes a
 * copy of name and target and hands it to one of two drawing paths. Both set the program through
 * UseProgram and reset it through UnuseProgram, inside a guard for the OpenGL attributes.
 */
#include "vr/panels/Frame3D.h"

#include <memory>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "foundation/text/VectorText.h"
#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "gl/textures/GLFormats.h"
#include "gl/window/GLState.h"
#include "vr/controls/Programs3D.h"

namespace {

// The texture's target. Drivers that do not answer the target query (Mesa's
// compatibility contexts) are asked by binding: a texture binds only to
// its own target.
GLenum TargetOf(GLuint texture) {
    const GLenum asked = GL::GetTextureTarget(texture);
    if (asked != 0) return asked;
    GLint bound2D = 0, boundMultisample = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound2D);
    glGetIntegerv(GL_TEXTURE_BINDING_2D_MULTISAMPLE, &boundMultisample);
    // Errors left by earlier calls are cleared first; otherwise the first candidate would be
    // blamed for them.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLenum found = 0;
    for (const GLenum candidate : {GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_2D_MULTISAMPLE), GLenum(GL_TEXTURE_3D),
                                   GLenum(GL_TEXTURE_2D_ARRAY), GLenum(GL_TEXTURE_RECTANGLE)}) {
        // A bind to the wrong target raises an error and leaves the binding alone; the glGetError
        // below also clears that error for the next candidate. The result stays 0 when all are
        // refused.
        glBindTexture(candidate, texture);
        const bool taken = glGetError() == GL_NO_ERROR;
        if (taken) {
            found = candidate;
            break;
        }
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(bound2D));
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, GLuint(boundMultisample));
    return found;
}

// The program and CurrentProgramId change together, so the record keeps matching what these
// helpers set in the context.
void UseProgram(const glShader& program) {
    glUseProgram(program.GetProgram());
    CurrentProgramId = program.GetProgram();
}

void UnuseProgram() {
    glUseProgram(0);
    CurrentProgramId = 0;
}

}  // namespace

Frame3D::Frame3D(Control3D* parent, const glm::mat4& local) : Menu3D(parent, local) {}

void Frame3D::SetTexture(GLuint texture) {
    // The OpenGL queries run before the lock is taken, so other threads wait for three assignments
    // at most. Texture 0 is not queried; its size of 1 by 1 by 1 still gives GetTextureCorners a
    // ratio to fit.
    GLenum target = GL_TEXTURE_2D;
    std::array<std::int32_t, 3> size{1, 1, 1};
    if (texture != 0) {
        target = TargetOf(texture);
        const std::array<int, 3> level0 = GL::GetTextureSize(texture);
        size = {level0[0], level0[1], level0[2]};
    }
    std::lock_guard<std::mutex> guard(textureLock_);
    texture_ = texture;
    target_ = target;
    size_ = size;
}

GLuint Frame3D::GetTexture() const {
    std::lock_guard<std::mutex> guard(textureLock_);
    return texture_;
}

GLenum Frame3D::GetTextureTarget() const {
    std::lock_guard<std::mutex> guard(textureLock_);
    return target_;
}

std::array<std::int32_t, 3> Frame3D::GetTextureSize() const {
    std::lock_guard<std::mutex> guard(textureLock_);
    return size_;
}

std::array<glm::vec4, 4> Frame3D::GetTextureCorners(const glm::mat4& m) const {
    const std::array<std::int32_t, 3> size = GetTextureSize();
    // The pixel size matters through its ratio: 1920 by 1080 on a 1 by 1 panel gives 1 by 0.5625,
    // so w = 0.5 and h = 0.28125.
    const glm::dvec2 fitted = FitSizeKeepingAspect(glm::dvec2(size[0], size[1]), glm::dvec2(Size));
    const float w = float(fitted.x) / 2.0f;
    const float h = float(fitted.y) / 2.0f;
    const std::array<glm::vec4, 4> c = {m * glm::vec4(-w, -h, 0.0f, 1.0f), m * glm::vec4(w, -h, 0.0f, 1.0f),
                                        m * glm::vec4(w, h, 0.0f, 1.0f), m * glm::vec4(-w, h, 0.0f, 1.0f)};
    // Reversing the order makes top and bottom change places while left and right stay.
    if (Flip) return {c[3], c[2], c[1], c[0]};
    return c;
}

void Frame3D::DrawContent(const glm::mat4& world) {
    GLuint texture = 0;
    GLenum target = 0;
    {
        // Copied under one lock, name and target come from the same SetTexture call; the drawing
        // then runs without the lock.
        std::lock_guard<std::mutex> guard(textureLock_);
        texture = texture_;
        target = target_;
    }
    if (texture == 0) return;
    if (ScreenMode)
        DrawOnScreen(target, texture);
    else
        DrawOnPanel(world, target, texture);
}

void Frame3D::DrawOnScreen(GLenum target, GLuint texture) const {
    std::shared_ptr<glShader> program;
    if (target == GL_TEXTURE_2D) program = ScreenQuadProgram();
    if (target == GL_TEXTURE_2D_MULTISAMPLE) program = MultisampleScreenQuadProgram();
    // Targets other than these two leave the program null and end here, before this method changes
    // any OpenGL state.
    if (!program) return;
    const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, texture);
    UseProgram(*program);
    glUniform1i(20, Flip ? 1 : 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    UnuseProgram();
    glBindTexture(target, 0);
}

void Frame3D::DrawOnPanel(const glm::mat4& world, GLenum target, GLuint texture) const {
    const glm::mat4 front = world * glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 0.001f));
    std::array<glm::vec4, 4> corners = GetTextureCorners(front);
    if (target == GL_TEXTURE_2D) {
        const std::shared_ptr<glShader> program = TexturedQuadProgram();
        if (!program) return;
        // The strip reads lower left, lower right, upper left, upper right.
        std::swap(corners[2], corners[3]);
        const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        UseProgram(*program);
        // The corners already contain the world matrix, so the modelview is not multiplied by it
        // here, unlike in the multisample branch.
        glUniform4fv(0, 4, glm::value_ptr(corners[0]));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        UnuseProgram();
        glBindTexture(GL_TEXTURE_2D, 0);
    } else if (target == GL_TEXTURE_2D_MULTISAMPLE) {
        // The program's own quad spans -1..1 in the frame's plane, whatever
        // the Size: the modelview takes the frame's matrix.
        const std::shared_ptr<glShader> program = MultisampleQuadProgram();
        if (!program) return;
        const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
        const GL::MatrixGuard matrix;
        glMatrixMode(GL_MODELVIEW);
        glMultMatrixf(glm::value_ptr(front));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
        UseProgram(*program);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        UnuseProgram();
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    }
}
