// A double vector set as a four-float uniform of the current program.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "gl/VectorUniforms.h"
#include "support/GLTestWindow.h"

namespace {

// Uses EXPECT because a gtest ASSERT returns without a value and cannot stand in a function that
// returns one. A failed compile is recorded and the shader is still handed back.
GLuint Compile(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    return shader;
}

// A program that uses the uniform "Tint", so the linker keeps it.
GLuint TintProgram() {
    const GLuint vertex = Compile(GL_VERTEX_SHADER,
                                  "#version 330 compatibility\nvoid main() { gl_Position = ftransform(); }");
    const GLuint fragment =
        Compile(GL_FRAGMENT_SHADER, "#version 330 compatibility\nuniform vec4 Tint;\nout vec4 colour;\n"
                                    "void main() { colour = Tint; }");
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only flagged here. GL frees them once the program that holds them is
    // deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    return program;
}

}  // namespace

TEST(VectorUniforms, SetsTheUniformOfTheCurrentProgramAsFloats) {
    testsupport::TestWindow();
    const GLuint program = TintProgram();
    // The setter takes no program argument, so the target must be made current first.
    glUseProgram(program);
    SetShaderUniformVec4("Tint", {0.25, -1.5, 1e6, 0.1});
    GLfloat values[4] = {};
    glGetUniformfv(program, glGetUniformLocation(program, "Tint"), values);
    EXPECT_EQ(values[0], 0.25f);
    EXPECT_EQ(values[1], -1.5f);
    EXPECT_EQ(values[2], 1e6f);
    // 0.1 has no exact float, so the expected value goes through the same rounding from double.
    // The other three values are exact in both types.
    EXPECT_EQ(values[3], float(0.1));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A name the program lacks sets nothing and raises no error.
    SetShaderUniformVec4("Missing", {1, 2, 3, 4});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glGetUniformfv(program, glGetUniformLocation(program, "Tint"), values);
    EXPECT_EQ(values[0], 0.25f);

    // A program still in use would only be flagged for deletion, so it is made non-current first.
    glUseProgram(0);
    glDeleteProgram(program);
}

TEST(VectorUniforms, WithoutACurrentProgramNothingHappens) {
    testsupport::TestWindow();
    glUseProgram(0);
    // GL keeps errors until they are read. Draining them means the check below sees only what the
    // setter raised.
    while (glGetError() != GL_NO_ERROR) {
    }
    SetShaderUniformVec4("Tint", {1, 2, 3, 4});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
