/*
 * Defines the shared render-target variables, sets the fixed-function defaults and keeps the GL
 * stacks balanced. Matrix pushes and pops go through one helper that selects the model-view stack
 * and then puts the caller's matrix mode back. The guards push on construction and pop on
 * destruction, so nested ones unwind in reverse order, as their scopes do.
 */
#include "gl/window/GLState.h"

#include <array>

#include "foundation/logging/Log.h"
#include "gl/window/WindowState.h"
#include "gl/window/ThreadContract.h"

namespace GL {

GLuint DefaultFramebuffer = 0;
GLenum DefaultDrawBuffer = GL_BACK;
std::int32_t CurrentRenderWidth = 0;
std::int32_t CurrentRenderHeight = 0;
Color BackgroundColor(0, 0, 0, 0);
std::atomic<std::int32_t> MatrixPushCount{0};

namespace {

// Runs `body` with the model-view stack selected and restores the mode.
template <typename Body>
void OnModelView(Body body) {
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    if (mode != GL_MODELVIEW) glMatrixMode(GL_MODELVIEW);
    body();
    if (mode != GL_MODELVIEW) glMatrixMode(GLenum(mode));
}

}  // namespace

void SetupGLState() {
    CHECK_CURRENT_CONTEXT();
    if (StereoMode == 1) Log("Passive Stereo Enabled", true);

    glLineWidth(1.0f);
    glPointSize(1.0f);
    glClearDepth(1.0);
    glFrontFace(GL_CCW);

    const std::array<float, 4> background = BackgroundColor.ToFloat4();
    // Alpha is cleared to 0 whatever the background colour's own alpha is.
    glClearColor(background[0], background[1], background[2], 0.0f);

    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glEnable(GL_MULTISAMPLE);
    // Only NVIDIA drivers know this hint; elsewhere it would raise an error.
    if (GLEW_NV_multisample_filter_hint) glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST);
    glEnable(GL_POINT_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    // Rows are packed without padding: with GL's default alignment of 4, a row of 5 RGB byte
    // pixels would take 16 bytes instead of 15.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void PopMatrix() {
    OnModelView([] { glPopMatrix(); });
    --MatrixPushCount;
}

void PopAttrib() { glPopAttrib(); }

void PopClientAttrib() { glPopClientAttrib(); }

MatrixGuard::MatrixGuard() {
    OnModelView([] { glPushMatrix(); });
    ++MatrixPushCount;
}

MatrixGuard::~MatrixGuard() { PopMatrix(); }

AttribGuard::AttribGuard(GLbitfield mask) {
    glPushAttrib(mask);
    ++MatrixPushCount;
}

AttribGuard::~AttribGuard() {
    PopAttrib();
    // PopAttrib leaves the counter alone, unlike PopMatrix, so the guard takes back its own
    // increment here.
    --MatrixPushCount;
}

ClientAttribGuard::ClientAttribGuard(GLbitfield mask) { glPushClientAttrib(mask); }

ClientAttribGuard::~ClientAttribGuard() { PopClientAttrib(); }

}  // namespace GL
