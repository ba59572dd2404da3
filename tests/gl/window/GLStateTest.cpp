// The initial fixed-function state and the scoped stack guards.
#include <gtest/gtest.h>

#include <stdexcept>

#include "gl/window/GLState.h"
#include "support/GLTestWindow.h"

namespace {

// Checks the fixed-function state by reading it back from GL after the code under test has run.
// The set-up case first puts GL into a different state, and the guard cases note the stack depths
// before a scope opens and compare them inside it and after it. Matrix mode and background colour
// are shared by the whole process, so a case that changes one puts it back or sets what it needs
// first. The cases that work on the context end with glGetError, which also catches an invalid
// call whose effect no other line looks at.
GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace

TEST(GLState, SetupClearsWithTheBackgroundColourAndBlendsByAlpha) {
    testsupport::TestWindow();
    const Color saved = GL::BackgroundColor;
    GL::BackgroundColor = Color(51, 102, 255, 200);
    // Starts from values the set-up has to change. Without these three lines a context that
    // already had them right would pass even if SetupGLState left them alone.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glEnable(GL_DEPTH_TEST);
    GL::SetupGLState();
    // Put back before the checks; GL keeps its own copy of the clear colour, so the query below
    // still sees the test colour.
    GL::BackgroundColor = saved;

    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // The bytes are divided by 255: 51 gives 0.2, 102 gives 0.4 and 255 gives 1. Alpha 200 would
    // give about 0.78, so a 0 cannot come from the colour.
    EXPECT_FLOAT_EQ(clear[0], 0.2f);
    EXPECT_FLOAT_EQ(clear[1], 0.4f);
    EXPECT_FLOAT_EQ(clear[2], 1.0f);
    EXPECT_FLOAT_EQ(clear[3], 0.0f) << "the clear alpha is 0 whatever the colour says";
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
    EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CCW);
    EXPECT_EQ(Integer(GL_PACK_ALIGNMENT), 1);
    EXPECT_EQ(Integer(GL_UNPACK_ALIGNMENT), 1);
    EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_SMOOTH);
    // Hints a driver does not know must not be asked for.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLState, DefaultRenderTargetIsTheWindowBackBuffer) {
    EXPECT_EQ(GL::DefaultFramebuffer, 0u);
    EXPECT_EQ(GL::DefaultDrawBuffer, GLenum(GL_BACK));
}

TEST(GLState, GuardsRestoreTheStacksWhenAScopeThrows) {
    testsupport::TestWindow();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    // The later checks compare with these depths and not with fixed numbers, so entries already on
    // the stacks do not matter.
    const GLint modelViewDepth = Integer(GL_MODELVIEW_STACK_DEPTH);
    const GLint attribDepth = Integer(GL_ATTRIB_STACK_DEPTH);
    const GLint clientDepth = Integer(GL_CLIENT_ATTRIB_STACK_DEPTH);
    const std::int32_t pushCount = GL::MatrixPushCount;
    try {
        // The throw destroys the guards in reverse order, the client attributes first and the
        // matrix last, before the catch block is entered.
        GL::MatrixGuard matrix;
        GL::AttribGuard attributes(GL_ENABLE_BIT);
        GL::ClientAttribGuard client(GL_CLIENT_VERTEX_ARRAY_BIT);
        glTranslated(5, 6, 7);
        glDisable(GL_BLEND);
        EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), modelViewDepth + 1);
        // Three guards are open but the count rises by two, as the client attribute guard is not
        // counted.
        EXPECT_EQ(GL::MatrixPushCount, pushCount + 2) << "the matrix and the attribute group";
        throw std::runtime_error("draw failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), modelViewDepth);
    EXPECT_EQ(Integer(GL_ATTRIB_STACK_DEPTH), attribDepth);
    EXPECT_EQ(Integer(GL_CLIENT_ATTRIB_STACK_DEPTH), clientDepth);
    EXPECT_EQ(GL::MatrixPushCount, pushCount);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLdouble matrix[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, matrix);
    // Element 12 of the column-major matrix is the x translation: 5 inside the scope, 0 again once
    // the identity is back on top.
    EXPECT_EQ(matrix[12], 0.0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLState, MatrixGuardWorksOnModelViewWhateverTheMode) {
    testsupport::TestWindow();
    // With the projection stack selected, a guard that pushed whatever stack is current would
    // raise the wrong depth.
    glMatrixMode(GL_PROJECTION);
    const GLint projectionDepth = Integer(GL_PROJECTION_STACK_DEPTH);
    const GLint modelViewDepth = Integer(GL_MODELVIEW_STACK_DEPTH);
    {
        GL::MatrixGuard guard;
        EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), modelViewDepth + 1);
        EXPECT_EQ(Integer(GL_PROJECTION_STACK_DEPTH), projectionDepth);
        EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_PROJECTION);
    }
    EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), modelViewDepth);
    EXPECT_EQ(Integer(GL_MATRIX_MODE), GL_PROJECTION);
    // The mode outlives the case, so model-view is selected again for those that follow.
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
