/*
 * Makes repeatable RGBA pictures, puts them into an encoder and measures what comes out.
 * WriteInput copies a picture into the encoder's input frame, Join strings the packets together,
 * DecodeStream has ffmpeg turn them back into pictures, and Psnr and MeanLevel judge the result.
 * ffmpeg runs as a child process with a pipe on one side and a temporary file named by process id
 * on the other, so calls to the same helper must not overlap within a process. The fixture's reset
 * and the balance check work on one script and one set of counters shared by the tests.
 */
#include "StreamCheck.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace encodertest {

namespace {

// Folds a non-negative value into a wave of period 512 that climbs from 0 to 255 and falls back:
// 255 and 256 both give 255, 300 gives 211, 511 gives 0. The gradient therefore has no jump where
// it wraps.
int Triangle(int value) {
    const int v = value % 512;
    return v > 255 ? 511 - v : v;
}

}  // namespace

Picture GradientPicture(int width, int height, int index) {
    Picture picture(std::size_t(width) * height * 4);
    const int blockWidth = width / 10, blockHeight = height / 10;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &picture[(std::size_t(y) * width + x) * 4];
            const bool block = x < blockWidth && y < blockHeight;
            // Red runs through one full wave across the width and moves 6 steps per picture: at
            // width 64, x = 16 gives 128 in picture 0 and 134 in picture 1.
            p[0] = block ? 255 : std::uint8_t(Triangle(x * 512 / width + 6 * index));
            p[1] = block ? 255 : std::uint8_t(Triangle(y * 400 / height + 4 * index));
            // Blue leaves out the index, so it stands still from picture to picture, between 40
            // and 167.
            p[2] = block ? 255 : std::uint8_t(40 + Triangle((x + y) * 256 / (width + height)) / 2);
            p[3] = 255;
        }
    return picture;
}

Picture NoisyGradientPicture(int width, int height, int index, int amplitude) {
    Picture picture = GradientPicture(width, height, index);
    std::mt19937 random(std::uint32_t(index) * 7919u + 1u);
    std::uniform_int_distribution<int> noise(-amplitude, amplitude);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        if (i % 4 == 3) continue;
        // The sum is formed as int and clamped before narrowing; in eight bits 250 + 10 would wrap
        // to 4 instead of stopping at 255.
        picture[i] = std::uint8_t(std::clamp(int(picture[i]) + noise(random), 0, 255));
    }
    return picture;
}

std::vector<int> NalTypes(const std::vector<std::uint8_t>& packet) {
    std::vector<int> types;
    for (std::size_t i = 0; i + 3 < packet.size(); ++i)
        if (packet[i] == 0 && packet[i + 1] == 0 && packet[i + 2] == 1) {
            // A four-byte start code is found by its last three bytes: in 00 00 00 01 65 the match
            // is at index 1, and 0x65 & 0x1f gives 5, an IDR slice.
            types.push_back(packet[i + 3] & 0x1f);
            i += 2;
        }
    return types;
}

int DecodeStream(const std::vector<std::uint8_t>& stream, int width, int height,
                 const std::function<void(int, const Picture&)>& onPicture) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("velkora-stream-" + std::to_string(::getpid()) + ".h264");
    {
        // The inner block closes the file, so the whole stream is written out before ffmpeg opens
        // it.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    }
    // popen gives a pipe in one direction only, so the stream comes in from the file by
    // redirection and the pictures come back through the pipe.
    const std::string command =
        "ffmpeg -nostdin -v error -f h264 -i - -f rawvideo -pix_fmt rgba - < '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    Picture picture(std::size_t(width) * height * 4);
    int count = 0;
    std::size_t filled = 0;
    for (;;) {
        // A read may return part of a picture, so bytes are gathered until one is full. The buffer
        // is then reused, and a callback that wants to keep the picture must copy it.
        const std::size_t got = std::fread(picture.data() + filled, 1, picture.size() - filled, pipe);
        if (got == 0) break;
        filled += got;
        if (filled == picture.size()) {
            onPicture(count++, picture);
            filled = 0;
        }
    }
    const int status = ::pclose(pipe);
    std::filesystem::remove(file);
    // Bytes left over mean that the decoded size is not the expected one. Callbacks may already
    // have run when -1 is returned.
    if (status != 0 || filled != 0) return -1;
    return count;
}

long long ReferenceStreamBytes(const std::vector<Picture>& material, int count, int width, int height,
                               std::uint32_t bitrate) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("velkora-reference-" + std::to_string(::getpid()) + ".h264");
    // The buffer holds one picture's share of the rate at 30 pictures a second: 8294400 bits a
    // second give 276480 bits.
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(width) + "x" +
                                std::to_string(height) +
                                " -r 30 -i - -c:v libx264 -preset ultrafast -tune zerolatency -threads 1 -bf 0 -g 100000 -b:v " +
                                std::to_string(bitrate) + " -maxrate " + std::to_string(bitrate) + " -bufsize " +
                                std::to_string(bitrate / 30) + " -f h264 '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "w");
    if (!pipe) return -1;
    for (int i = 0; i < count; ++i) {
        const Picture& picture = material[std::size_t(i) % material.size()];
        // A short write means that ffmpeg stopped reading; its exit status below then decides the
        // result.
        if (std::fwrite(picture.data(), 1, picture.size(), pipe) != picture.size()) break;
    }
    if (::pclose(pipe) != 0) return -1;
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    std::filesystem::remove(file, error);
    return error ? -1 : (long long)size;
}

Picture Crop(const Picture& picture, int width, int w, int h, int x, int y) {
    Picture part(std::size_t(w) * h * 4);
    for (int row = 0; row < h; ++row)
        std::memcpy(&part[std::size_t(row) * w * 4], &picture[(std::size_t(y + row) * width + x) * 4], std::size_t(w) * 4);
    return part;
}

double Psnr(const Picture& a, const Picture& b) {
    double squares = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (i % 4 == 3) continue;
        const double d = double(a[i]) - double(b[i]);
        squares += d * d;
        ++count;
    }
    // Identical pictures would divide by zero, so 99 stands for a perfect match. For scale, a
    // difference of 8 in every colour value gives 10 x log10(65025 / 64), about 30 dB.
    if (count == 0 || squares == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 / (squares / double(count)));
}

double MeanLevel(const Picture& picture, int width, int x, int y, int w, int h) {
    double sum = 0;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            for (int c = 0; c < 3; ++c) sum += picture[(std::size_t(row) * width + column) * 4 + c];
    return sum / (3.0 * w * h);
}

CUcontext CurrentContext() {
    // The CUDA runtime sets up its context lazily, so a runtime call has to come first; otherwise
    // the query below could find no current context.
    EXPECT_EQ(cudaDeviceSynchronize(), cudaSuccess);
    CUcontext context = nullptr;
    EXPECT_EQ(cuCtxGetCurrent(&context), CUDA_SUCCESS);
    return context;
}

void RecorderParams(NvEncoder& encoder, NV_ENC_INITIALIZE_PARAMS& params, NV_ENC_CONFIG& config, int width,
                    int height, std::uint32_t bitrate) {
    params = {};
    config = {};
    params.encodeConfig = &config;
    encoder.CreateDefaultEncoderParams(&params, NV_ENC_CODEC_H264_GUID, NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID);
    params.encodeWidth = std::uint32_t(width);
    params.encodeHeight = std::uint32_t(height);
    config.gopLength = NVENC_INFINITE_GOPLENGTH;
    config.frameIntervalP = 1;
    config.encodeCodecConfig.h264Config.idrPeriod = NVENC_INFINITE_GOPLENGTH;
    config.rcParams.rateControlMode = NV_ENC_PARAMS_RC_CBR_LOWDELAY_HQ;
    config.rcParams.averageBitRate = bitrate;
    config.rcParams.maxBitRate = bitrate;
    // One frame's share of the rate, which holds for the 30 frames a second set by the defaults.
    config.rcParams.vbvBufferSize = bitrate / 30;
    config.rcParams.vbvInitialDelay = bitrate / 30;
}

void WriteInput(NvEncoder& encoder, const Picture& picture, int width, int height) {
    const EncoderInputFrame* frame = encoder.NextInputFrame();
    auto* rows = static_cast<std::uint8_t*>(frame->inputPtr);
    // Copied row by row because the input frame's pitch may be wider than the packed row of width
    // x 4 bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(rows + std::size_t(y) * frame->pitch, &picture[std::size_t(y) * width * 4], std::size_t(width) * 4);
}

std::vector<std::uint8_t> Join(const Packets& packets) {
    std::vector<std::uint8_t> stream;
    for (const auto& packet : packets) stream.insert(stream.end(), packet.begin(), packet.end());
    return stream;
}

void ExpectCountersBalanced() {
    const encoderapi::StandInCounters& c = encoderapi::Counters();
    EXPECT_EQ(c.sessionsOpened, c.sessionsDestroyed);
    EXPECT_EQ(c.bitstreamsCreated, c.bitstreamsDestroyed);
    EXPECT_EQ(c.resourcesRegistered, c.resourcesUnregistered);
    EXPECT_EQ(c.inputsMapped, c.inputsUnmapped);
    EXPECT_EQ(c.deviceAllocations, c.deviceFrees);
    EXPECT_EQ(c.texturesRegistered, c.texturesUnregistered);
    EXPECT_EQ(c.texturesMapped, c.texturesUnmapped);
}

void StandInTest::Reset() {
    encoderapi::ClearScript();
    encoderapi::ResetCounters();
    SetEncoderApiLoader({});
}

}  // namespace encodertest
