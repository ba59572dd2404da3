#include "gl/drawing/StencilClip.h"

#include <GL/glew.h>

#include <array>
#include <vector>

#include "gl/window/GLState.h"

namespace GL {

namespace {

// The stencil holds 8 bits: a clip nested deeper than this cannot narrow
// the drawing any further and leaves the marks as they are.
constexpr GLint DeepestClip = 0xFF;

// A clip begun and not yet ended, with what its end needs to take its marks
// back: the rectangle exactly as it was drawn.
struct OpenClip {
    GLint framebuffer = 0;
    GLint depth = 0;  // clips open below it on the same framebuffer
    bool marked = false;
    std::array<GLfloat, 16> projection{};
    std::array<GLfloat, 16> modelView{};
    int width = 0;
    int height = 0;
};

// Clips nest as the controls that draw them do, and only on the thread that
// draws; every thread with a context keeps its own.
thread_local std::vector<OpenClip> openClips;

GLint DrawFramebuffer() {
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    return framebuffer;
}

// The clips already open on this framebuffer: inside all of them the stencil
// holds this count, and nowhere else.
GLint DepthOn(GLint framebuffer) {
    GLint depth = 0;
    for (const OpenClip& clip : openClips)
        if (clip.framebuffer == framebuffer) ++depth;
    return depth;
}

// The clip's rectangle with the matrices it was begun under, whatever the
// current ones are; colour and depth writes off, the stencil set by the
// caller.
void DrawRectangle(const OpenClip& clip) {
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    std::array<GLfloat, 16> projection{}, modelView{};
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(clip.projection.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(clip.modelView.data());

    glBegin(GL_TRIANGLE_FAN);
    glVertex2i(0, 0);
    glVertex2i(0, clip.height);
    glVertex2i(clip.width, clip.height);
    glVertex2i(clip.width, 0);
    glEnd();

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelView.data());
    glMatrixMode(GLenum(mode));
}

}  // namespace

void BeginStencilClip(bool& active, int width, int height) {
    if (!active) {
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        ++MatrixPushCount;

        OpenClip clip;
        clip.framebuffer = DrawFramebuffer();
        clip.depth = DepthOn(clip.framebuffer);
        clip.marked = clip.depth < DeepestClip;
        clip.width = width;
        clip.height = height;
        glGetFloatv(GL_PROJECTION_MATRIX, clip.projection.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, clip.modelView.data());

        glEnable(GL_STENCIL_TEST);
        if (clip.marked) {
            // The write mask goes first: the clear obeys it, and an
            // enclosing clip leaves a mask of 0.
            glStencilMask(0xFF);
            // Only the outermost clip starts from a clean buffer; an inner
            // one must keep the marks of the clips around it.
            if (clip.depth == 0) glClear(GL_STENCIL_BUFFER_BIT);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDepthMask(GL_FALSE);
            // The rectangle raises the pixels that lie inside every
            // enclosing clip, whatever the depth test says: drawing then
            // passes only where the rectangles intersect.
            glStencilFunc(GL_EQUAL, clip.depth, 0xFF);
            glStencilOp(GL_KEEP, GL_INCR, GL_INCR);
            DrawRectangle(clip);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
            glStencilFunc(GL_EQUAL, clip.depth + 1, 0xFF);
        }
        glStencilMask(0);
        openClips.push_back(clip);
    }
    active = true;
}

void StencilClipGuard::End() {
    if (!active_) return;
    if (!openClips.empty()) {
        const OpenClip clip = openClips.back();
        openClips.pop_back();
        // An enclosing clip tests for its own count: the rectangle's raised
        // pixels go back down to it, so that clip is whole again.
        if (clip.marked && clip.depth > 0) {
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDepthMask(GL_FALSE);
            glStencilMask(0xFF);
            glStencilFunc(GL_EQUAL, clip.depth + 1, 0xFF);
            glStencilOp(GL_KEEP, GL_DECR, GL_DECR);
            DrawRectangle(clip);
        }
    }
    PopAttrib();
    --MatrixPushCount;
    active_ = false;
}

}  // namespace GL
