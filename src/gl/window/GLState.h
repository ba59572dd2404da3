#pragma once
// The fixed-function state the program starts from, the default render
// target that framebuffer code returns to, and scoped guards for the GL
// matrix and attribute stacks.
#include <GL/glew.h>

#include <atomic>
#include <cstdint>

#include "foundation/text/Color.h"

namespace GL {

// What counts as the screen: the window's back buffer, or a headset eye's
// framebuffer while that eye is drawn. Code that renders into a framebuffer
// of its own binds these again when it is done.
extern GLuint DefaultFramebuffer;
extern GLenum DefaultDrawBuffer;
// Size in pixels of the target being rendered: set by VR eye rendering to
// the eye's or camera view's size, read by code that sizes framebuffers of
// its own to match. Main thread.
extern std::int32_t CurrentRenderWidth;
extern std::int32_t CurrentRenderHeight;
// Scene background; the clear colour takes its red, green and blue.
extern Color BackgroundColor;

// Pushes of the model-view matrix and of attribute groups not yet popped:
// the guards and the stencil clip count theirs, so a balanced draw ends with
// the count it started with. GL::PopMatrix counts its pop; a caller of
// GL::PopAttrib counts its own.
extern std::atomic<std::int32_t> MatrixPushCount;

// The initial state, set once the render context is current.
void SetupGLState();

// Pops of the model-view matrix stack, the attribute stack and the client
// attribute stack. GL::PopMatrix pops the model-view stack whatever the
// matrix mode is, and leaves the mode as it was.
void PopMatrix();
void PopAttrib();
void PopClientAttrib();

// Each guard pushes its stack when made and pops the same stack when its
// scope ends, also when the scope is left by an exception, so a failing draw
// cannot leave the stacks unbalanced for the rest of the frame.
class MatrixGuard {
public:
    MatrixGuard();
    ~MatrixGuard();
    MatrixGuard(const MatrixGuard&) = delete;
    MatrixGuard& operator=(const MatrixGuard&) = delete;
};

class AttribGuard {
public:
    explicit AttribGuard(GLbitfield mask);
    ~AttribGuard();
    AttribGuard(const AttribGuard&) = delete;
    AttribGuard& operator=(const AttribGuard&) = delete;
};

class ClientAttribGuard {
public:
    explicit ClientAttribGuard(GLbitfield mask);
    ~ClientAttribGuard();
    ClientAttribGuard(const ClientAttribGuard&) = delete;
    ClientAttribGuard& operator=(const ClientAttribGuard&) = delete;
};

}  // namespace GL
