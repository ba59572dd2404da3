// The full-screen vertex stage of the ray caster's passes: four vertices
// drawn as a strip without arrays cover the viewport, with "uv" running
// 0..1 across it and the model-view's rotation handed on transposed.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <vector>

#include "gl/shaders/glShader.h"
#include "support/GLTestWindow.h"
#include "volume/raycast/RayCastProgramTexts.h"

namespace {

constexpr int Side = 64;

// Shows uv in red and green, and the rotation's image of x in blue (0.5 + z / 2).
const char* const ShowUv = R"(#version 430 compatibility
in vec2 uv;
in mat3 worldRotationInverse;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(uv, 0.5 + 0.5 * (worldRotationInverse * vec3(1.0, 0.0, 0.0)).z, 1.0);
}
)";

TEST(ScreenQuad, FourVerticesCoverTheViewportWithUvFromZeroToOne) {
    testsupport::TestWindow();
    glShader program(ScreenQuadVertexSource, nullptr, ShowUv);
    ASSERT_TRUE(program.IsLinked()) << program.GetLastError();
    GLuint colour = 0, framebuffer = 0;
    glCreateRenderbuffers(1, &colour);
    glNamedRenderbufferStorage(colour, GL_RGBA32F, Side, Side);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferRenderbuffer(framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, Side, Side);
    glDisable(GL_DEPTH_TEST);
    // A quarter turn about y: the model-view takes x to -z, so its
    // transpose takes x to z.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    glUseProgram(program.GetProgram());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glUseProgram(0);
    glPopMatrix();

    std::vector<float> pixels(Side * Side * 4);
    glReadPixels(0, 0, Side, Side, GL_RGBA, GL_FLOAT, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    for (const auto& [x, y] : std::array<std::pair<int, int>, 5>{{{0, 0}, {63, 0}, {0, 63}, {63, 63}, {20, 41}}}) {
        const float* p = &pixels[(std::size_t(y) * Side + std::size_t(x)) * 4];
        EXPECT_NEAR(p[0], (x + 0.5f) / Side, 1e-5) << x << ", " << y;
        EXPECT_NEAR(p[1], (y + 0.5f) / Side, 1e-5) << x << ", " << y;
        EXPECT_NEAR(p[2], 1.0f, 1e-5) << x << ", " << y;
        EXPECT_EQ(p[3], 1.0f) << "covered at " << x << ", " << y;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
