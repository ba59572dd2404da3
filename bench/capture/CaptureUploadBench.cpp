// The capture card's picture: uploading and drawing a 1920 x 1080 frame
// against a plain glTexSubImage2D of the same bytes into a texture of the
// same size, and, with the stand-in card delivering 60 frames a second for
// ten seconds while a loop draws at 60 Hz, the delay from delivery to
// upload (95th percentile) and the share of delivered frames drawn. The
// bare full-frame quad, drawn alone, is the floor under the drawing's part:
// on a software rasteriser it alone takes longer than the upload.
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/input/CaptureRGB.h"
#include "gl/textures/TextureManager.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "support/Percentile.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr std::int64_t kFrameBytes = std::int64_t(kWidth) * kHeight * 3;
using Clock = std::chrono::steady_clock;

void* CardLibrary() {
    static void* module = dlopen(VELKORA_RGBX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return module;
}

// The renderer's thread count as set for the run: llvmpipe draws with as
// many threads as processors unless told otherwise.
std::string RendererThreads() {
    const char* threads = std::getenv("LP_NUM_THREADS");
    return "LP_NUM_THREADS=" + std::string(threads ? threads : "unset") + " of " +
           std::to_string(std::thread::hardware_concurrency()) + " processors";
}

template <typename Fn>
Fn CardControl(const char* name) {
    return reinterpret_cast<Fn>(dlsym(CardLibrary(), name));
}

// A framebuffer of the frame's size with the window's pixel projection.
class Target {
public:
    Target() {
        glCreateTextures(GL_TEXTURE_2D, 1, &texture_);
        glTextureStorage2D(texture_, 1, GL_RGBA8, kWidth, kHeight);
        glCreateFramebuffers(1, &framebuffer_);
        glNamedFramebufferTexture(framebuffer_, GL_COLOR_ATTACHMENT0, texture_, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, kHeight, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
    }
    ~Target() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
    }

private:
    GLuint texture_ = 0, framebuffer_ = 0;
};

// The card, started on the stand-in with `script`, drawn over the target.
std::unique_ptr<CaptureRGB> StartCard(const char* script) {
    NeedBenchWindow("capture upload", 64, 64);
    setenv("VELKORA_CAPTURE_LIBRARY", VELKORA_RGBX_LIBRARY, 1);
    std::error_code error;
    std::filesystem::remove("OverlaySettings.xml", error);
    if (!CardLibrary()) return nullptr;
    CardControl<std::uint32_t (*)(const char*)>("RGBXSimScript")(script);
    auto card = std::make_unique<CaptureRGB>();
    if (!card->StartCapture()) return nullptr;
    card->SetOutput(0, 0, kWidth, kHeight);
    return card;
}

void BM_FrameUpload_TexSubImage(benchmark::State& state) {
    NeedBenchWindow("capture upload", 64, 64);
    const std::vector<std::uint8_t> bytes(std::size_t(kFrameBytes), 0x80);
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGB8, kWidth, kHeight);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        glTextureSubImage2D(texture, 0, 0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
        glFinish();
    }
    RecordBaseline("frame upload", kFrameBytes, timer.Finish(kFrameBytes));
    glDeleteTextures(1, &texture);
}

// Each round a new frame arrives (untimed: the card's thread copies it),
// then the timed drawing uploads and draws it.
void BM_FrameUpload_DrawPicture(benchmark::State& state) {
    // A slow rate and no signal at first: the frames are the benchmark's own.
    std::unique_ptr<CaptureRGB> card = StartCard("size 1920 1080\nrate 1\nnosignal 0 1000000");
    if (!card) return state.SkipWithError("the stand-in card does not start");
    auto deliver = CardControl<std::uint32_t (*)()>("RGBXSimDeliverFrame");
    // Argument 1: the picture drawn at the frame's size; 0: one pixel, which
    // leaves the upload alone.
    if (state.range(0) == 0) card->SetOutput(0, 0, 1, 1);
    const Target target;
    ThroughputTimer timer(state);
    for (auto _ : state) {
        timer.Untimed([&] { deliver(); });
        card->DrawPicture();
        glFinish();
    }
    ReportAgainstBaseline(state, "frame upload", kFrameBytes, timer.Finish(kFrameBytes));
    state.SetLabel(RendererThreads());
}

// The floor under the drawing: the cheapest full-frame textured quad this
// renderer draws (four-byte texels, nearest sampling, the texel replacing
// the colour, nothing uploaded), against the same upload baseline. Upload
// and draw within 1.1 times the upload leave the draw a tenth of it, a
// vs_baseline of 10 or more here.
void BM_FrameDraw_BareQuad(benchmark::State& state) {
    NeedBenchWindow("capture upload", 64, 64);
    const std::vector<std::uint8_t> bytes(std::size_t(kWidth) * kHeight * 4, 0x80);
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, kWidth, kHeight);
    glTextureSubImage2D(texture, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const Target target;
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTextureUnit(0, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        glBegin(GL_TRIANGLE_FAN);
        glTexCoord2i(0, 1);
        glVertex2i(0, 0);
        glTexCoord2i(0, 0);
        glVertex2i(0, kHeight);
        glTexCoord2i(1, 0);
        glVertex2i(kWidth, kHeight);
        glTexCoord2i(1, 1);
        glVertex2i(kWidth, 0);
        glEnd();
        glFinish();
    }
    ReportAgainstBaseline(state, "frame upload", kFrameBytes, timer.Finish(kFrameBytes));
    state.SetLabel(RendererThreads());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
}

// Ten seconds of 60 frames a second drawn by a 60 Hz loop. A watcher notes
// when each frame arrives (the grabbed counter moving); the loop notes when
// it drew the newest one.
void BM_FrameDelivery_ToUpload(benchmark::State& state) {
    std::unique_ptr<CaptureRGB> card = StartCard("size 1920 1080\nrate 60");
    if (!card) return state.SkipWithError("the stand-in card does not start");
    const Target target;
    for (auto _ : state) {
        std::mutex lock;
        std::vector<Clock::time_point> arrivals;  // by grabbed count - 1
        std::atomic<bool> watching{true};
        const std::int32_t first = card->GetGrabbed();
        std::thread watcher([&] {
            std::int32_t seen = first;
            while (watching) {
                const std::int32_t now = card->GetGrabbed();
                if (now != seen) {
                    std::lock_guard hold(lock);
                    for (; seen < now; ++seen) arrivals.push_back(Clock::now());
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        std::vector<double> delays;
        std::int32_t lastDrawn = first;
        int drawnFrames = 0, loops = 0;
        const Clock::time_point start = Clock::now();
        const auto period = std::chrono::microseconds(16667);
        while (Clock::now() - start < std::chrono::seconds(10)) {
            const std::int32_t newest = card->GetGrabbed();
            card->DrawPicture();
            glFinish();
            const Clock::time_point drawnAt = Clock::now();
            ++loops;
            if (newest != lastDrawn) {
                ++drawnFrames;
                lastDrawn = newest;
                std::lock_guard hold(lock);
                if (std::size_t(newest - first) <= arrivals.size())
                    delays.push_back(std::chrono::duration<double, std::milli>(
                                         drawnAt - arrivals[std::size_t(newest - first - 1)])
                                         .count());
            }
            std::this_thread::sleep_until(start + period * loops);
        }
        watching = false;
        watcher.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const std::int32_t delivered = card->GetGrabbed() - first;
        state.counters["latency_p95_ms"] = Percentile(delays, 95);
        state.counters["drawn_share"] = delivered > 0 ? double(drawnFrames) / double(delivered) : 0.0;
        state.counters["loop_hz"] = double(loops) / seconds;
        state.counters["delivered_fps"] = double(delivered) / seconds;
    }
    state.SetLabel(RendererThreads());
}

}  // namespace

BENCHMARK(BM_FrameUpload_TexSubImage)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();
BENCHMARK(BM_FrameUpload_DrawPicture)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();
BENCHMARK(BM_FrameDraw_BareQuad)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();
BENCHMARK(BM_FrameDelivery_ToUpload)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
