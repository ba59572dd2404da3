// The window's frame time with the recorder on against off, same scene,
// same run. A frame draws a full-HD picture with a fragment shader that
// costs as much as a volume ray cast on this machine's software renderer,
// then makes the recorder's pass and waits for the GL work, as the main
// loop's swap does. Off and on alternate in blocks within one run, so that
// both see the same load. Reported: "frame_ms_off", "frame_ms_on" and
// "on_vs_off" (their ratio); goal on_vs_off <= 1.15, the encoding having
// left the frame for the recorder's own thread. "recorder_pass_ms_on" is
// the part of a recording frame the recorder's pass itself takes (the
// blit and the read-back); the rest of the difference is the encoding
// thread's share of the processor, which the software encoder standing in
// for the graphics card's takes from the drawing.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "capture/recorder/Recorder.h"
#include "foundation/files/File.h"
#include "support/BenchWindow.h"

namespace {

constexpr int kSceneWidth = 1920, kSceneHeight = 1080;
constexpr int kFramesPerBlock = 8;

const char* const kVertexShader = R"(#version 120
void main() { gl_Position = gl_Vertex; gl_TexCoord[0] = gl_Vertex * 0.5 + 0.5; })";

// A march through a procedural volume: a loop of samples per pixel.
const char* const kFragmentShader = R"(#version 120
uniform float frame;
void main() {
    vec3 p = vec3(gl_TexCoord[0].xy, frame * 0.01);
    float density = 0.0;
    for (int i = 0; i < 48; ++i) {
        p += vec3(0.003, 0.002, 0.02);
        density += 0.02 * (0.5 + 0.5 * sin(p.x * 23.0 + p.y * 17.0 + p.z * 11.0));
    }
    gl_FragColor = vec4(density, density * 0.6, 0.3, 1.0);
})";

GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

class Scene {
public:
    Scene() {
        program_ = glCreateProgram();
        const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
        glAttachShader(program_, vertex);
        glAttachShader(program_, fragment);
        glLinkProgram(program_);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        glCreateTextures(GL_TEXTURE_2D, 1, &texture_);
        glTextureStorage2D(texture_, 1, GL_RGBA8, kSceneWidth, kSceneHeight);
        glCreateFramebuffers(1, &framebuffer_);
        glNamedFramebufferTexture(framebuffer_, GL_COLOR_ATTACHMENT0, texture_, 0);
    }
    ~Scene() {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
        glDeleteProgram(program_);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GLuint Framebuffer() const { return framebuffer_; }

    void Draw(int frame) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, kSceneWidth, kSceneHeight);
        glUseProgram(program_);
        glUniform1f(glGetUniformLocation(program_, "frame"), float(frame));
        glBegin(GL_TRIANGLE_STRIP);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(-1, 1);
        glVertex2f(1, 1);
        glEnd();
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

private:
    GLuint program_ = 0;
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
};

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

void BM_FrameTimeRecorderOnAgainstOff(benchmark::State& state) {
    static_cast<void>(NeedBenchWindow("recorder bench", 1280, 720)->MakeRenderContextCurrent());
    WorkingDirectory = VELKORA_BENCH_WORK_DIR;
    Scene scene;
    Recorder recorder;
    // The first pass builds the warp program; a frame warms the shader.
    recorder.CaptureFrame();
    scene.Draw(0);
    glFinish();

    double offMilliseconds = 0, onMilliseconds = 0, passMilliseconds = 0;
    int offFrames = 0, onFrames = 0, frame = 0;
    for (auto _ : state) {
        for (const bool on : {false, true}) {
            if (on)
                recorder.StartRecording(WorkingDirectory + "\\Scratch\\Frame_Time_Bench.mp4",
                                        {kSceneWidth, kSceneHeight}, {scene.Framebuffer()}, false);
            for (int block = 0; block < kFramesPerBlock; ++block) {
                const auto start = std::chrono::steady_clock::now();
                scene.Draw(++frame);
                // The scene is finished before the recorder's pass, so that
                // the pass's own time shows apart from the drawing's.
                glFinish();
                const auto pass = std::chrono::steady_clock::now();
                recorder.CaptureFrame();
                glFinish();
                const auto end = std::chrono::steady_clock::now();
                const double elapsed = Milliseconds(end - start);
                if (on) passMilliseconds += Milliseconds(end - pass);
                (on ? onMilliseconds : offMilliseconds) += elapsed;
                ++(on ? onFrames : offFrames);
            }
            if (on) {
                // Untimed: Stop is not a frame of the window.
                state.PauseTiming();
                recorder.FinishRecording();
                state.ResumeTiming();
            }
        }
    }
    const double off = offMilliseconds / offFrames, on = onMilliseconds / onFrames;
    state.counters["frame_ms_off"] = off;
    state.counters["frame_ms_on"] = on;
    state.counters["on_vs_off"] = on / off;
    state.counters["recorder_pass_ms_on"] = passMilliseconds / onFrames;
    state.counters["frames_dropped_last"] = double(recorder.DroppedFrameCount());
}
BENCHMARK(BM_FrameTimeRecorderOnAgainstOff)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
