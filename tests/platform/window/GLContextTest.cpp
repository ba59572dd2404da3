// The window's two contexts: objects made on the shared context on another
// thread are drawn by the render context, and the context offers what the
// system needs (4.5+ compatibility profile, GLSL 4.30 compute shaders).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "support/GLTestWindow.h"

namespace {

// Builds a program from a single shader stage. The caller owns the program it gets; 0 means that
// compiling or linking failed, and log then holds the driver's text. The log is filled on success
// too, with the compile text first and the link text after it.
GLuint CompileProgram(GLenum stage, const char* source, std::string* log) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    char text[2048] = {};
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    *log = text;
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; it goes when the program is deleted, so callers
    // have one object to free.
    glDeleteShader(shader);
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    *log += text;
    if (!ok) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

TEST(GLContext, IsCompatibilityProfileOfVersion45OrLater) {
    testsupport::TestWindow();
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Joining the two numbers lets one comparison cover both: 4.6 gives 46 and passes, 4.4 gives
    // 44 and fails.
    EXPECT_GE(major * 10 + minor, 45) << glGetString(GL_VERSION);
    EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << "profile mask " << profile;
    EXPECT_FALSE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    // Legacy state exists only in the compatibility profile.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The matrix calls above raise an error in a core profile, so a clear error state shows that
    // the legacy functions really work, beyond what the profile mask says.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::printf("GL_VERSION: %s\nGL_RENDERER: %s\n", glGetString(GL_VERSION), glGetString(GL_RENDERER));
}

TEST(GLContext, CompatibilityComputeShaderDoublesABuffer) {
    testsupport::TestWindow();
    // The length check matters in the last work group: 16 groups of 64 make 1024 invocations for
    // 1000 values, so indices 1000 to 1023 must write nothing.
    const char* source = R"(#version 430 compatibility
layout(local_size_x = 64) in;
layout(std430, binding = 0) buffer Values { float values[]; };
void main() {
    uint i = gl_GlobalInvocationID.x;
    if (i < uint(values.length())) values[i] = values[i] * 2.0;
}
)";
    std::string log;
    GLuint program = CompileProgram(GL_COMPUTE_SHADER, source, &log);
    ASSERT_NE(program, 0u) << log;

    constexpr int kCount = 1000;
    std::vector<float> input(kCount);
    // The inputs run from -300.5 to 698.5 in steps of one. A float holds these and their doubles
    // exactly, so the results can be compared for equality without a tolerance.
    for (int i = 0; i < kCount; ++i) input[i] = float(i) - 300.5f;
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferStorage(buffer, kCount * sizeof(float), input.data(), GL_DYNAMIC_STORAGE_BIT);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, buffer);
    glUseProgram(program);
    // Rounds up to whole groups: (1000 + 63) / 64 is 16, where plain division would give 15 and
    // leave the last 40 values untouched.
    glDispatchCompute((kCount + 63) / 64, 1, 1);
    // Shader writes to a storage buffer are not ordered with later reads by themselves; this bit
    // makes them visible to the glGetNamedBufferSubData call below.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glUseProgram(0);

    std::vector<float> output(kCount);
    glGetNamedBufferSubData(buffer, 0, kCount * sizeof(float), output.data());
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(output[i], input[i] * 2.0f) << "at " << i;
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(program);
}

TEST(GLContext, TextureFilledOnSharedContextIsDrawnByRenderContext) {
    platform::GLWindow& window = testsupport::TestWindow();
    const std::uint8_t colour[4] = {200, 40, 90, 255};

    GLuint texture = 0;
    bool workerOk = false;
    // The worker writes texture and workerOk without locking; the main thread reads them only
    // after join(), which orders those writes before the reads.
    std::thread worker([&] {
        if (!window.MakeBackgroundContextCurrent()) return;
        std::uint8_t texels[4 * 4 * 4];
        for (int i = 0; i < 16; ++i) std::memcpy(texels + 4 * i, colour, 4);
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        glTextureStorage2D(texture, 1, GL_RGBA8, 4, 4);
        glTextureSubImage2D(texture, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        // Nearest filtering hands on a texel's bytes unblended, which the exact colour comparison
        // below relies on.
        glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // The upload is visible to the other context only once it completed.
        GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        // The flush bit sends the fence and the upload before it to the GPU; without it the wait
        // could be for commands still sitting in this context's queue. The limit is in
        // nanoseconds, here five seconds.
        workerOk = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 5'000'000'000ull) !=
                   GL_WAIT_FAILED;
        glDeleteSync(fence);
        // A context can be current on only one thread at a time, so the worker gives it up before
        // it ends.
        platform::GLWindow::ReleaseCurrentContext();
    });
    worker.join();
    ASSERT_TRUE(workerOk);
    ASSERT_NE(texture, 0u);

    // The texture name came from the other context; glIsTexture can know it here only because the
    // two contexts share their objects.
    ASSERT_TRUE(window.MakeRenderContextCurrent());
    ASSERT_TRUE(glIsTexture(texture));
    testsupport::DrawTextureOverViewport(texture, window.Width(), window.Height());

    // The drawing has not been swapped to the front, so the pixel is read from the back buffer.
    glReadBuffer(GL_BACK);
    auto pixels = testsupport::ReadPixelsRGBA(window.Width() / 2, window.Height() / 2, 1, 1);
    EXPECT_EQ(pixels[0], colour[0]);
    EXPECT_EQ(pixels[1], colour[1]);
    EXPECT_EQ(pixels[2], colour[2]);
    glDeleteTextures(1, &texture);
}
