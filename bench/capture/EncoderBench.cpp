// The encoder session over the software library against ffmpeg's libx264
// with the same settings (ultrafast, zerolatency, no B pictures, infinite
// GOP, constant bitrate with one picture of buffer, threads automatic on
// both sides): 300 pictures of 1920 x 1080 RGBA (30 distinct ones, a moving
// gradient with noise, looped), conversion and encoding both timed. Each
// side runs three times; the median counts. Goal: at least 0.9 of ffmpeg's
// pictures per second. "vs_baseline" is ours over ffmpeg's.
//
// Reported, not gated: TextureEncoder::EncodeTexture pictures per second at
// three sizes, split into the texture's read-back, the conversion and the
// encoding (read-back, on llvmpipe, is expected to dominate).
#include <benchmark/benchmark.h>

#include <GL/glew.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "capture/encoder/NvEncoderCuda.h"
#include "capture/encoder/TextureEncoder.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"

namespace {

using Clock = std::chrono::steady_clock;
using Picture = std::vector<std::uint8_t>;

// The 30 distinct pictures stay in memory together, at 1920 * 1080 * 4 = 8294400 bytes each, about
// 249 MB in all, and a run loops them ten times. kRuns is odd so that the median is one measured
// run.
constexpr int kWidth = 1920, kHeight = 1080, kDistinct = 30, kPictures = 300, kRuns = 3;
// FfmpegRun spells this number out in its command line, so a change here has to be made there too,
// or the two sides encode at different rates.
constexpr std::uint32_t kBitrate = 8294400;

// A wave with a period of 512: 0 to 255 rises, 256 to 511 falls, so 255 and 256 both give 255 and
// 511 gives 0. The value must not be negative, since % would keep the sign.
int Triangle(int value) {
    const int v = value % 512;
    return v > 255 ? 511 - v : v;
}

// The seed depends on the index alone, so every run and both sides encode the same bytes. Rows are
// packed without padding, which WriteInput and the rawvideo pipe rely on.
Picture MakePicture(int width, int height, int index) {
    Picture picture(std::size_t(width) * height * 4);
    std::mt19937 random(std::uint32_t(index) + 11u);
    std::uniform_int_distribution<int> noise(-16, 16);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &picture[(std::size_t(y) * width + x) * 4];
            // x * 512 / width spans 0 to 511, one full rise and fall across the picture, and each
            // index shifts it by 6. The clamp is needed because noise of up to 16 either way could
            // leave 0 to 255 and wrap in the cast.
            p[0] = std::uint8_t(std::clamp(Triangle(x * 512 / width + 6 * index) + noise(random), 0, 255));
            p[1] = std::uint8_t(std::clamp(Triangle(y * 400 / height + 4 * index) + noise(random), 0, 255));
            p[2] = std::uint8_t(std::clamp(96 + noise(random), 0, 255));
            p[3] = 255;
        }
    return picture;
}

// Built on the first call and kept until exit. The 1080p benchmarks call it once before their
// loops, so that making the pictures does not fall into a timed run.
const std::vector<Picture>& Material() {
    static const std::vector<Picture> material = [] {
        std::vector<Picture> pictures;
        for (int i = 0; i < kDistinct; ++i) pictures.push_back(MakePicture(kWidth, kHeight, i));
        return pictures;
    }();
    return material;
}

// Takes a copy, so the caller's order survives the sort. The list must not be empty; for an even
// count this gives the upper of the two middle values.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds from the first picture written into ffmpeg's input to its exit.
double FfmpegRun() {
    // The buffer of 276480 bits is 8294400 / 30, one picture at 30 a second, as in
    // CreateRecorderSession. The null output drops the packets, so no file writing is timed.
    const std::string command = "ffmpeg -v error -f rawvideo -pix_fmt rgba -s " + std::to_string(kWidth) + "x" +
                                std::to_string(kHeight) +
                                " -r 30 -i - -c:v libx264 -preset ultrafast -tune zerolatency -bf 0 -g 100000 "
                                "-b:v 8294400 -maxrate 8294400 -bufsize 276480 -f null -";
    FILE* pipe = ::popen(command.c_str(), "w");
    if (!pipe) return 0;
    const auto start = Clock::now();
    for (int i = 0; i < kPictures; ++i) {
        const Picture& picture = Material()[std::size_t(i % kDistinct)];
        // The write blocks while the pipe is full, so ffmpeg's own pace governs this loop.
        std::fwrite(picture.data(), 1, picture.size(), pipe);
    }
    // Closing the pipe is ffmpeg's end of input, and pclose waits for the exit, so the clock is
    // read only after the last picture is encoded. A result of 0 stands for failure.
    if (::pclose(pipe) != 0) return 0;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

CUcontext Context() {
    // A CUDA runtime call sets up the device's primary context and makes it current for this
    // thread; without one first, cuCtxGetCurrent could return null.
    cudaDeviceSynchronize();
    CUcontext context = nullptr;
    cuCtxGetCurrent(&context);
    return context;
}

// The recorder's parameters over the session's defaults.
void CreateRecorderSession(NvEncoderCuda& encoder, int width, int height) {
    NV_ENC_INITIALIZE_PARAMS params{};
    NV_ENC_CONFIG config{};
    // Set before the defaults are asked for, so that they have a config to go into. Both structs
    // are locals, and config has to live until CreateEncoder has returned.
    params.encodeConfig = &config;
    encoder.CreateDefaultEncoderParams(&params, NV_ENC_CODEC_H264_GUID, NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID);
    // The overrides come after CreateDefaultEncoderParams, which could otherwise write its
    // defaults over them.
    params.encodeWidth = std::uint32_t(width);
    params.encodeHeight = std::uint32_t(height);
    config.gopLength = NVENC_INFINITE_GOPLENGTH;
    // A distance of 1 between P pictures leaves no room for B pictures, matching ffmpeg's -bf 0.
    config.frameIntervalP = 1;
    config.encodeCodecConfig.h264Config.idrPeriod = NVENC_INFINITE_GOPLENGTH;
    config.rcParams.rateControlMode = NV_ENC_PARAMS_RC_CBR_LOWDELAY_HQ;
    config.rcParams.averageBitRate = kBitrate;
    config.rcParams.maxBitRate = kBitrate;
    config.rcParams.vbvBufferSize = kBitrate / 30;
    config.rcParams.vbvInitialDelay = kBitrate / 30;
    encoder.CreateEncoder(&params);
}

// The picture must have the session's width and height. The copy only fills the next input frame;
// the caller's EncodeFrame then submits it, so the two calls go in pairs.
void WriteInput(NvEncoder& encoder, const Picture& picture, int width, int height) {
    const EncoderInputFrame* frame = encoder.NextInputFrame();
    auto* rows = static_cast<std::uint8_t*>(frame->inputPtr);
    // Copied row by row because the frame's pitch may be larger than the width * 4 bytes of a
    // packed row.
    for (int y = 0; y < height; ++y)
        std::memcpy(rows + std::size_t(y) * frame->pitch, &picture[std::size_t(y) * width * 4], std::size_t(width) * 4);
}

// Seconds for the pictures through a new session, from host memory.
double SessionRun(int pictures) {
    // NVENC names this format by the 32-bit word, from the high byte down, so in little-endian
    // memory the bytes lie as R, G, B, A, the order MakePicture writes.
    NvEncoderCuda encoder(Context(), kWidth, kHeight, NV_ENC_BUFFER_FORMAT_ABGR);
    CreateRecorderSession(encoder, kWidth, kHeight);
    std::vector<std::vector<std::uint8_t>> packets;
    // Creating the session stays outside the time; copying each picture into the input frame is
    // inside, as the pipe writes are for ffmpeg.
    const auto start = Clock::now();
    for (int i = 0; i < pictures; ++i) {
        WriteInput(encoder, Material()[std::size_t(i % kDistinct)], kWidth, kHeight);
        encoder.EncodeFrame(packets);
        benchmark::DoNotOptimize(packets.data());
    }
    // Flushes what the encoder still holds, so it belongs before the last reading of the clock.
    encoder.EndEncode(packets);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_Encode1080p_FfmpegLibx264(benchmark::State& state) {
    Material();
    for (auto _ : state) {
        std::vector<double> runs;
        for (int run = 0; run < kRuns; ++run) runs.push_back(FfmpegRun());
        const double seconds = Median(runs);
        // Manual time makes the reported time the median run, not the sum of the three.
        state.SetIterationTime(seconds);
        if (seconds <= 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        // The name and the index 0 are the key under which BM_Encode1080p_NvEncoderCuda looks the
        // rate up. A median of 6 seconds would record 300 / 6 = 50 pictures per second.
        RecordBaseline("encode 1080p", 0, kPictures / seconds);
        state.counters["pictures_per_second"] = kPictures / seconds;
    }
}

void BM_Encode1080p_NvEncoderCuda(benchmark::State& state) {
    Material();
    for (auto _ : state) {
        std::vector<double> runs;
        for (int run = 0; run < kRuns; ++run) runs.push_back(SessionRun(kPictures));
        const double seconds = Median(runs);
        state.SetIterationTime(seconds);
        state.counters["pictures_per_second"] = kPictures / seconds;
        ReportAgainstBaseline(state, "encode 1080p", 0, kPictures / seconds);
    }
}

// TextureEncoder at one size, and the three parts of its work timed apart:
// the texture's read-back through the interop, swscale's conversion, and the
// rest (the encoding) as the host-memory session's time less the conversion.
void BM_EncodeTexture(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    if (!NeedBenchWindow("Velkora encoder benchmark", 64, 64)->MakeRenderContextCurrent()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const Picture picture = MakePicture(width, height, 0);
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, width, height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(texture, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());

    constexpr int kFrames = 20;
    TextureEncoder* encoder = TextureEncoder::Create(kBitrate, width, height);
    if (!encoder) {
        state.SkipWithError("no texture encoder");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The same texture goes in each time, so the pictures after the first repeat it and the
        // encoding share is that of a still image.
        for (int i = 0; i < kFrames; ++i) benchmark::DoNotOptimize(TextureEncoder::EncodeTexture(encoder, texture, width, height));
        total = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(total);
    }
    TextureEncoder::Destroy(encoder);

    // Read-back alone.
    const std::size_t pitch = (std::size_t(width) * 4 + 255) / 256 * 256;
    std::vector<std::uint8_t> rows(pitch * height);
    cudaGraphicsResource_t resource = nullptr;
    cudaGraphicsGLRegisterImage(&resource, texture, GL_TEXTURE_2D, cudaGraphicsRegisterFlagsReadOnly);
    auto start = Clock::now();
    // Mapping and unmapping are part of each pass, because handing the texture over from OpenGL is
    // part of the cost; registering it is done once, outside the clock.
    for (int i = 0; i < kFrames; ++i) {
        cudaGraphicsMapResources(1, &resource, nullptr);
        cudaArray_t array = nullptr;
        cudaGraphicsSubResourceGetMappedArray(&array, resource, 0, 0);
        cudaMemcpy2DFromArray(rows.data(), pitch, array, 0, 0, std::size_t(width) * 4, std::size_t(height),
                              cudaMemcpyDeviceToDevice);
        cudaGraphicsUnmapResources(1, &resource, nullptr);
    }
    const double readBack = std::chrono::duration<double>(Clock::now() - start).count() / kFrames;
    // The registration refers to the texture, so it is released before the texture is deleted.
    cudaGraphicsUnregisterResource(resource);
    glDeleteTextures(1, &texture);

    // Conversion alone.
    SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                        nullptr, nullptr, nullptr);
    // Chroma planes have half the width and height, so odd sizes are rounded up first: 2275
    // becomes 2276.
    const int evenWidth = (width + 1) & ~1, evenHeight = (height + 1) & ~1;
    std::vector<std::uint8_t> yuv(std::size_t(evenWidth) * evenHeight * 3 / 2);
    // Y, U and V lie one after another. At 1280 x 720, Y takes 921600 bytes, U starts there, V
    // starts at 1152000, and the whole is 1382400.
    std::uint8_t* planes[3] = {yuv.data(), yuv.data() + std::size_t(evenWidth) * evenHeight,
                               yuv.data() + std::size_t(evenWidth) * evenHeight * 5 / 4};
    const int strides[3] = {evenWidth, evenWidth / 2, evenWidth / 2};
    // The conversion reads the rows left by the read-back loop above, with that loop's pitch, so
    // it has to run after it.
    const std::uint8_t* source[1] = {rows.data()};
    const int sourceStride[1] = {int(pitch)};
    start = Clock::now();
    for (int i = 0; i < kFrames; ++i) sws_scale(scaler, source, sourceStride, 0, height, planes, strides);
    const double conversion = std::chrono::duration<double>(Clock::now() - start).count() / kFrames;
    sws_freeContext(scaler);

    const double perPicture = total / kFrames;
    state.counters["pictures_per_second"] = 1.0 / perPicture;
    state.counters["read_back_ms"] = readBack * 1000;
    state.counters["conversion_ms"] = conversion * 1000;
    // What remains of EncodeTexture's time after the two parts: 20 ms less 12 and 3 leaves 5. The
    // parts are timed in separate loops, so noise could push the difference below zero, hence the
    // floor.
    state.counters["encoding_ms"] = std::max(0.0, perPicture - readBack - conversion) * 1000;
}

}  // namespace

// One iteration is enough, as each already holds kRuns runs. Registered before the session's
// benchmark, so that the baseline exists when that one reports.
BENCHMARK(BM_Encode1080p_FfmpegLibx264)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode1080p_NvEncoderCuda)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeTexture)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Args({4096, 2276})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
