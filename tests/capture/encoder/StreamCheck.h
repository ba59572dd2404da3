#pragma once
// What the encoder tests share: synthetic pictures, the NAL unit types of a
// packet, and an independent decoder (the ffmpeg program) that turns a
// stream back into RGBA pictures.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture/encoder/NvEncoderCuda.h"
#include "capture/encoderapi/StandInScript.h"

namespace encodertest {

using Picture = std::vector<std::uint8_t>;
using Packets = std::vector<std::vector<std::uint8_t>>;

// Picture `index` of a moving colour gradient, tightly packed RGBA rows, top
// row first, with a white block in the top-left corner (a tenth of each side).
Picture GradientPicture(int width, int height, int index);
// The same gradient with per-pixel noise of +-`amplitude` (deterministic per index).
Picture NoisyGradientPicture(int width, int height, int index, int amplitude);

// Types (low five bits of the header byte) of the Annex B NAL units in a packet.
std::vector<int> NalTypes(const std::vector<std::uint8_t>& packet);

// Decodes an H.264 Annex B stream with "ffmpeg -v error -f h264 -i - -f
// rawvideo -pix_fmt rgba -", handing each decoded picture to `onPicture`
// (size width x height x 4). Returns the number of pictures, or -1 when the
// decoder failed or its output is not a whole number of pictures.
int DecodeStream(const std::vector<std::uint8_t>& stream, int width, int height,
                 const std::function<void(int index, const Picture& picture)>& onPicture);

// Bytes of the stream ffmpeg's libx264 makes of `count` pictures (the
// material looped) with the recorder's settings: ultrafast, zerolatency, one thread, no
// B pictures, infinite GOP, the rate as average and maximum, one picture of
// buffer. -1 when ffmpeg fails.
long long ReferenceStreamBytes(const std::vector<Picture>& material, int count, int width, int height,
                               std::uint32_t bitrate);

// The w x h rectangle at (x, y) of an RGBA picture `width` pixels wide.
Picture Crop(const Picture& picture, int width, int w, int h, int x = 0, int y = 0);

// Peak signal-to-noise ratio of two RGBA pictures over R, G and B, in dB.
double Psnr(const Picture& a, const Picture& b);
// Mean of R, G and B over a rectangle of an RGBA picture.
double MeanLevel(const Picture& picture, int width, int x, int y, int w, int h);

// A CUDA context current on the calling thread, made as the texture encoder makes it.
CUcontext CurrentContext();

// Fills the parameters as the recorder's encoder does: low-latency preset,
// infinite GOP, constant bitrate with one frame of buffer.
void RecorderParams(NvEncoder& encoder, NV_ENC_INITIALIZE_PARAMS& params, NV_ENC_CONFIG& config, int width,
                    int height, std::uint32_t bitrate);

// Writes a tightly packed RGBA picture into the encoder's next input frame.
void WriteInput(NvEncoder& encoder, const Picture& picture, int width, int height);

// Joins packets into one stream.
std::vector<std::uint8_t> Join(const Packets& packets);

// Every made-and-released pair of the stand-ins' counters is equal.
void ExpectCountersBalanced();

// Starts each test with no script, zero counters and the software library,
// and leaves them so.
class StandInTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset();
};

}  // namespace encodertest
