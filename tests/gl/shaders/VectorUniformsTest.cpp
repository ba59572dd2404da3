// A double vector set as a four-float uniform of the current catalogue program.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "gl/shaders/Shader.h"
#include "gl/shaders/VectorUniforms.h"
#include "support/GLTestWindow.h"

namespace {

// A program that uses the uniform "Tint", so the linker keeps it.
const char* const kVertex = "#version 330 compatibility\nvoid main() { gl_Position = ftransform(); }";
const char* const kTintFragment =
    "#version 330 compatibility\nuniform vec4 Tint;\nout vec4 colour;\nvoid main() { colour = Tint; }";

}  // namespace

TEST(VectorUniforms, SetsTheUniformOfTheCurrentProgramAsFloats) {
    testsupport::TestWindow();
    Shader shader(kTintFragment, kVertex, "", 0, 0, 0, {});
    ASSERT_TRUE(shader.IsLinked()) << shader.GetLastError();
    const GLuint program = shader.GetProgram();
    shader.Use();
    SetShaderUniformVec4("Tint", {0.25, -1.5, 1e6, 0.1});
    GLfloat values[4] = {};
    glGetUniformfv(program, glGetUniformLocation(program, "Tint"), values);
    EXPECT_EQ(values[0], 0.25f);
    EXPECT_EQ(values[1], -1.5f);
    EXPECT_EQ(values[2], 1e6f);
    EXPECT_EQ(values[3], float(0.1));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A name the program lacks sets nothing and raises no error.
    SetShaderUniformVec4("Missing", {1, 2, 3, 4});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glGetUniformfv(program, glGetUniformLocation(program, "Tint"), values);
    EXPECT_EQ(values[0], 0.25f);

    Shader::Unuse();
}

TEST(VectorUniforms, WithoutACurrentProgramNothingHappens) {
    testsupport::TestWindow();
    Shader::Unuse();
    while (glGetError() != GL_NO_ERROR) {
    }
    SetShaderUniformVec4("Tint", {1, 2, 3, 4});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
