// The blended slice of 1, 4 and 10 volumes at 512 x 512 pixels against one
// plain 3D-textured quad of one volume (fixed-function texturing, the same
// data texture), in the same run. The goal: one volume within 1.5 times the
// quad's time (vs_baseline 0.67 or more; 1.0 = as fast).
//
// Throughput counts pixels (shown as bytes_per_second). Both draw into a
// 512 x 512 framebuffer of their own and end each pass with glFinish, so
// the drawing is timed, not only its submission.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <glm/gtc/type_ptr.hpp>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "volume/set/VolumeTexture.h"

namespace {

constexpr int Side = 512;
constexpr int VolumeSide = 64;
constexpr std::int64_t Pixels = std::int64_t(Side) * Side;

// The render target and the volumes, made once for the run.
struct Scene {
    GLuint framebuffer = 0;
    GLuint colour = 0;
    std::vector<BasicVolumeTexture::Pointer> volumes;
};

BasicVolumeTexture::Pointer MakeVolume(int index) {
    const String name("Blended Bench Volume " + std::to_string(index));
    auto volume = std::make_shared<BasicVolumeTexture>(name);
    volume->name = name;
    volume->dimensions = glm::ivec3(VolumeSide);
    volume->spacing = glm::dvec3(double(Side) / VolumeSide, double(Side) / VolumeSide, 1.0);
    volume->internalFormat = GL_R32F;
    volume->levelCount = 256;
    volume->AllocateVoxels();
    std::mt19937 generator{std::uint32_t(index + 1)};
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (float& v : volume->voxels) v = value(generator);
    volume->transferFunction.SetPresets(
        {{0.0f, 1.0f, Color(255, 0, 0, 255)}, {1.0f, 1.0f, Color(0, 0, 255, 255)}});
    if (!volume->CreateGLTextures()) return nullptr;
    volume->lowerThreshold = 0.0f;
    return volume;
}

Scene& TheScene() {
    static Scene scene;
    if (scene.framebuffer != 0) return scene;
    NeedBenchWindow("Velkora multi-volume slice benchmark", 64, 64);
    glCreateRenderbuffers(1, &scene.colour);
    glNamedRenderbufferStorage(scene.colour, GL_RGBA8, Side, Side);
    glCreateFramebuffers(1, &scene.framebuffer);
    glNamedFramebufferRenderbuffer(scene.framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene.colour);
    for (int i = 0; i < 10; ++i) scene.volumes.push_back(MakeVolume(i));
    return scene;
}

// The view: the framebuffer shows the scene square 0..Side, the slice at z = 1.
bool BeginFrame(benchmark::State& state) {
    Scene& scene = TheScene();
    for (const auto& volume : scene.volumes)
        if (!volume) {
            state.SkipWithError("upload failed");
            return false;
        }
    glBindFramebuffer(GL_FRAMEBUFFER, scene.framebuffer);
    glViewport(0, 0, Side, Side);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, Side, 0.0, Side, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    return true;
}

void EndFrame() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void BM_PlainTexturedQuad(benchmark::State& state) {
    if (!BeginFrame(state)) return;
    const BasicVolumeTexture::Pointer& volume = TheScene().volumes.front();
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixd(glm::value_ptr(volume->GetTextureMatrix()));
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_3D);
    glBindTexture(GL_TEXTURE_3D, volume->GetTextureId());
    ThroughputTimer timer(state);
    for (auto _ : state) {
        glBegin(GL_QUADS);
        glTexCoord3d(0, 0, 1);
        glVertex3d(0, 0, 1);
        glTexCoord3d(Side, 0, 1);
        glVertex3d(Side, 0, 1);
        glTexCoord3d(Side, Side, 1);
        glVertex3d(Side, Side, 1);
        glTexCoord3d(0, Side, 1);
        glVertex3d(0, Side, 1);
        glEnd();
        glFinish();
    }
    RecordBaseline("quad", 0, timer.Finish(Pixels));
    glBindTexture(GL_TEXTURE_3D, 0);
    glDisable(GL_TEXTURE_3D);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EndFrame();
}

void BM_BlendedSlice(benchmark::State& state) {
    if (!BeginFrame(state)) return;
    const auto count = std::size_t(state.range(0));
    auto set = std::make_shared<VolumeTexture>();
    for (std::size_t i = 0; i < count; ++i) set->AddVolume(TheScene().volumes[i]);
    // The first call builds the ten programs: not timed.
    set->DrawBlendedSlice(glm::dmat4(1.0), glm::dvec3(0.0, 0.0, 1.0), glm::dvec3(0.0, 0.0, 1.0));
    glFinish();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        set->DrawBlendedSlice(glm::dmat4(1.0), glm::dvec3(0.0, 0.0, 1.0), glm::dvec3(0.0, 0.0, 1.0));
        glFinish();
    }
    ReportAgainstBaseline(state, "quad", 0, timer.Finish(Pixels));
    state.counters["volumes"] = double(count);
    EndFrame();
}

}  // namespace

BENCHMARK(BM_PlainTexturedQuad)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_BlendedSlice)->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
