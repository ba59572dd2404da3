// Streams the encoder session makes from host pictures through the software
// encoder, checked by decoding them with ffmpeg.
#include <gtest/gtest.h>

#include "StreamCheck.h"
#include "capture/encoderapi/StandInScript.h"

using namespace encodertest;

namespace {

struct StreamCase {
    int width;
    int height;
    int pictures;
};

// GoogleTest finds this by argument lookup and uses it to describe the parameter; otherwise it
// would print the raw bytes.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.width << " x " << c.height << ", " << c.pictures << " pictures"; }

class EncodedStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(EncodedStream, OnePacketPerPictureDecodesToTheSourceWithTheBlockTopLeft) {
    const StreamCase c = GetParam();
    NvEncoderCuda encoder(CurrentContext(), std::uint32_t(c.width), std::uint32_t(c.height), NV_ENC_BUFFER_FORMAT_ABGR);
    // The session's defaults: constant QP 28, I pictures 25.
    NV_ENC_INITIALIZE_PARAMS params{};
    NV_ENC_CONFIG config{};
    // The parameters only point at the config, so it must be linked in before the defaults are
    // filled in and must outlive their use.
    params.encodeConfig = &config;
    encoder.CreateDefaultEncoderParams(&params, NV_ENC_CODEC_H264_GUID, NV_ENC_PRESET_LOW_LATENCY_DEFAULT_GUID);
    encoder.CreateEncoder(&params);
    // With a single buffer no picture is held back, which is why each EncodeFrame below must
    // return its own packet.
    ASSERT_EQ(encoder.GetEncoderBufferCount(), 1);

    Packets stream;
    Packets packets;
    for (int i = 0; i < c.pictures; ++i) {
        WriteInput(encoder, GradientPicture(c.width, c.height, i), c.width, c.height);
        encoder.EncodeFrame(packets);
        ASSERT_EQ(packets.size(), 1u) << "picture " << i;
        const std::vector<int> types = NalTypes(packets[0]);
        // H.264 NAL types: the first packet needs the parameter sets 7 and 8 and an IDR slice 5,
        // and may carry SEI, 6. Later packets may hold nothing but type 1, slices of non-IDR
        // pictures.
        if (i == 0) {
            ASSERT_FALSE(types.empty());
            for (int type : {7, 8, 5}) EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
            for (int type : types) EXPECT_TRUE(type == 5 || type == 6 || type == 7 || type == 8) << type;
        } else {
            ASSERT_FALSE(types.empty());
            for (int type : types) EXPECT_EQ(type, 1) << "picture " << i;
        }
        // The next EncodeFrame refills packets, so the stream keeps its own copy.
        stream.push_back(packets[0]);
    }
    // Each picture has already given its packet, so ending the stream has nothing left to deliver.
    encoder.EndEncode(packets);
    EXPECT_TRUE(packets.empty());

    // 4:2:0 streams have even sides: an odd side comes out one pixel longer,
    // the extra column or row repeating the edge.
    const int streamWidth = (c.width + 1) & ~1, streamHeight = (c.height + 1) & ~1;
    // For 321 x 181 the stream is 322 x 182 and the block 32 x 18. The level checks stay 2 pixels
    // inside the block's edges, measuring 28 x 14, so that blur at the border does not count.
    const int blockWidth = c.width / 10, blockHeight = c.height / 10;
    const int decoded = DecodeStream(Join(stream), streamWidth, streamHeight, [&](int index, const Picture& decodedPicture) {
        const Picture picture = Crop(decodedPicture, streamWidth, c.width, c.height);
        // The encoding is lossy, so the pictures are compared by signal-to-noise ratio and not for
        // equality.
        EXPECT_GE(Psnr(picture, GradientPicture(c.width, c.height, index)), 30.0) << "picture " << index;
        // Bright at the top left and darker at the bottom left: a picture decoded upside down
        // would fail both checks.
        EXPECT_GT(MeanLevel(picture, c.width, 2, 2, blockWidth - 4, blockHeight - 4), 235.0) << "picture " << index;
        EXPECT_LT(MeanLevel(picture, c.width, 2, c.height - blockHeight + 2, blockWidth - 4, blockHeight - 4), 200.0);
        // The added row has index c.height and is set against the last real one: row 181 against
        // row 180 for a height of 181. The column check below works the same way.
        if (streamHeight != c.height) {
            EXPECT_GE(Psnr(Crop(decodedPicture, streamWidth, streamWidth, 1, 0, c.height),
                           Crop(decodedPicture, streamWidth, streamWidth, 1, 0, c.height - 1)), 35.0);
        }
        if (streamWidth != c.width) {
            EXPECT_GE(Psnr(Crop(decodedPicture, streamWidth, 1, c.height, c.width, 0),
                           Crop(decodedPicture, streamWidth, 1, c.height, c.width - 1, 0)), 35.0);
        }
    });
    // The checks above run once per decoded picture, so a stream that decodes to fewer would
    // otherwise pass unnoticed.
    EXPECT_EQ(decoded, c.pictures);
}

// An even size, one with both sides odd, and a wide one where only the height is odd, so both
// padding checks run, together and apart.
INSTANTIATE_TEST_SUITE_P(Sizes, EncodedStream,
                         ::testing::Values(StreamCase{640, 360, 60}, StreamCase{321, 181, 60},
                                           StreamCase{4096, 2275, 12}),
                         [](const ::testing::TestParamInfo<StreamCase>& info) {
                             // Test names may hold only letters, digits and underscores, hence
                             // "321x181" with a plain x.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// x264 under a one-picture buffer stays well below the rate on every kind
// of content (about half of it); the reference for the rate is therefore
// ffmpeg's libx264 with the same settings on the same pictures.
TEST(EncodedStream, ConstantBitrateMatchesTheReferenceEncoderAndNeverExceedsTheRate) {
    const int width = 1920, height = 1080;
    // Four bits a second for each pixel, 1920 * 1080 * 4. At 30 pictures per second that leaves
    // 34560 bytes for each.
    const std::uint32_t bitrate = 8294400;
    NvEncoderCuda encoder(CurrentContext(), width, height, NV_ENC_BUFFER_FORMAT_ABGR);
    NV_ENC_INITIALIZE_PARAMS params;
    NV_ENC_CONFIG config;
    RecorderParams(encoder, params, config, width, height, bitrate);
    encoder.CreateEncoder(&params);

    std::vector<Picture> material;
    // Thirty pictures are made once and run through ten times; the reference encoder gets the same
    // list and the same count of 300.
    for (int i = 0; i < 30; ++i) material.push_back(NoisyGradientPicture(width, height, i, 24));
    std::size_t bytes = 0;
    Packets packets;
    for (int i = 0; i < 300; ++i) {
        WriteInput(encoder, material[std::size_t(i % 30)], width, height);
        encoder.EncodeFrame(packets);
        for (const auto& packet : packets) bytes += packet.size();
    }
    const long long reference = ReferenceStreamBytes(material, 300, width, height, bitrate);
    ASSERT_GT(reference, 0);
    // The size may differ from the reference by up to a fifth either way.
    EXPECT_GT(double(bytes), 0.8 * double(reference));
    EXPECT_LT(double(bytes), 1.2 * double(reference));
    // 300 pictures at 30 per second: ten seconds of the rate.
    EXPECT_LT(double(bytes), 1.2 * 10.0 * bitrate / 8.0);
}

}  // namespace
