// The GPU histogram against a CPU count with the same binning, on textures
// whose sides are no multiples of the kernels' group size (the texels past
// the last whole group are counted, the invocations outside the texture
// count nothing), in half and single floats, 2D and 3D; the normalisations;
// the refusals; and the group counts of DispatchCompute.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "gl/compute/DispatchCompute.h"
#include "gl/compute/GLSLHistogram.h"
#include "gl/shaders/glComputeShader.h"
#include "gl/textures/GLFormats.h"
#include "support/GLTestWindow.h"

namespace {

// A texture the test owns, deleted at the end of the test.
class Texture {
public:
    // Allocates one immutable level and fills it. The caller's array must hold width x height x
    // depth x channels floats, with the channels of a texel side by side. The 2D path ignores
    // size[2], which the cases set to 1 so that their texel products stay right.
    Texture(GLenum target, GLenum internalFormat, std::array<int, 3> size, GLenum format, const float* texels) {
        glCreateTextures(target, 1, &id_);
        if (target == GL_TEXTURE_3D) {
            glTextureStorage3D(id_, 1, internalFormat, size[0], size[1], size[2]);
            glTextureSubImage3D(id_, 0, 0, 0, 0, size[0], size[1], size[2], format, GL_FLOAT, texels);
        } else {
            glTextureStorage2D(id_, 1, internalFormat, size[0], size[1]);
            glTextureSubImage2D(id_, 0, 0, 0, size[0], size[1], format, GL_FLOAT, texels);
        }
    }
    ~Texture() { glDeleteTextures(1, &id_); }
    // A copy would delete the same texture name a second time.
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    GLuint Id() const { return id_; }

private:
    GLuint id_ = 0;
};

// Multiples of 1/1024 in [-0.01, 1.01]: exact in half floats, and some fall
// outside 0..1 to show where the binning stops counting.
std::vector<float> Values(std::size_t count, unsigned seed) {
    // The fixed seed makes a failure repeatable. The steps run from -10 to 1034, so the values
    // span about -0.0098 to 1.0098, and each numerator fits the 11 significant bits of a half
    // float.
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> step(-10, 1034);
    std::vector<float> values(count);
    for (float& v : values) v = float(step(generator)) / 1024.0f;
    return values;
}

// Counts per bin and channel as the kernel bins: int(v * (bins - 1)),
// truncated toward zero, counted only inside 0..bins-1.
std::vector<float> CpuHistogram(const std::vector<float>& texels, int channels, int bins) {
    // The list always has four floats per bin, even for a one-channel texture, whose other three
    // stay zero.
    std::vector<float> counts(std::size_t(bins) * 4, 0.0f);
    for (std::size_t i = 0; i < texels.size(); ++i) {
        // With 256 bins, 0.5 gives 127.5 and lands in bin 127, and 1.0 lands in bin 255.
        // Truncation toward zero still counts -1/1024 in bin 0 (-0.249), while -10/1024 gives -2
        // and is dropped. With one bin the factor is 0, so every value falls in bin 0.
        const int bin = int(texels[i] * float(bins - 1));
        // Texels are interleaved, so the index modulo the channel count names the channel.
        if (bin >= 0 && bin < bins) counts[std::size_t(bin) * 4 + i % std::size_t(channels)] += 1.0f;
    }
    return counts;
}

// One texture layout and bin count. The format, internal format and channel count have to agree,
// because the channel count sizes the upload and drives the CPU count.
struct CountCase {
    std::string name;
    GLenum target;
    GLenum internalFormat;
    GLenum format;
    int channels;
    std::array<int, 3> size;
    int bins;
};

// gtest finds this by argument-dependent lookup and prints the name in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class HistogramCounts : public testing::TestWithParam<CountCase> {
protected:
    // The test body creates textures straight away, so the window has to exist before it runs.
    void SetUp() override { testsupport::TestWindow(); }
};

TEST_P(HistogramCounts, EqualTheCpuCountOfEveryTexel) {
    const CountCase& c = GetParam();
    // Counts single floats, not texels: 13 x 9 x 5 with one channel is 585, and 9 x 17 x 6 with
    // four is 3672.
    const std::size_t texels = std::size_t(c.size[0]) * c.size[1] * c.size[2] * std::size_t(c.channels);
    const std::vector<float> values = Values(texels, 17);
    const Texture texture(c.target, c.internalFormat, c.size, c.format, values.data());
    GLSLHistogram histogram;
    std::vector<float> out;
    ASSERT_TRUE(histogram.Calculate(texture.Id(), out, c.bins, 0));
    // Exact comparison is sound because both sides hold whole counts far below 2^24, where floats
    // are still exact.
    EXPECT_EQ(out, CpuHistogram(values, c.channels, c.bins));
}

INSTANTIATE_TEST_SUITE_P(
    Textures, HistogramCounts,
    testing::Values(CountCase{"Volume13x9x5Float", GL_TEXTURE_3D, GL_R32F, GL_RED, 1, {13, 9, 5}, 256},
                    CountCase{"Volume13x9x5Half", GL_TEXTURE_3D, GL_R16F, GL_RED, 1, {13, 9, 5}, 256},
                    CountCase{"Volume17x3x7HundredBins", GL_TEXTURE_3D, GL_R32F, GL_RED, 1, {17, 3, 7}, 100},
                    CountCase{"Volume13x9x5TwoThousandBins", GL_TEXTURE_3D, GL_R32F, GL_RED, 1, {13, 9, 5}, 2000},
                    // The most one channel counts in shared memory, and one more.
                    CountCase{"Volume13x9x5TwelveBitBins", GL_TEXTURE_3D, GL_R32F, GL_RED, 1, {13, 9, 5}, 4096},
                    CountCase{"Volume13x9x5PastTwelveBits", GL_TEXTURE_3D, GL_R32F, GL_RED, 1, {13, 9, 5}, 4097},
                    CountCase{"VolumeFourChannels1500Bins", GL_TEXTURE_3D, GL_RGBA32F, GL_RGBA, 4, {9, 17, 6}, 1500},
                    CountCase{"VolumeOneBin", GL_TEXTURE_3D, GL_R16F, GL_RED, 1, {5, 5, 3}, 1},
                    CountCase{"VolumeTwoChannels", GL_TEXTURE_3D, GL_RG32F, GL_RG, 2, {9, 10, 6}, 64},
                    CountCase{"VolumeFourChannelsHalf", GL_TEXTURE_3D, GL_RGBA16F, GL_RGBA, 4, {11, 7, 5}, 33},
                    CountCase{"Picture13x9Float", GL_TEXTURE_2D, GL_R32F, GL_RED, 1, {13, 9, 1}, 256},
                    CountCase{"Picture11x6TwoChannels", GL_TEXTURE_2D, GL_RG32F, GL_RG, 2, {11, 6, 1}, 40},
                    CountCase{"Picture20x3FourChannels", GL_TEXTURE_2D, GL_RGBA32F, GL_RGBA, 4, {20, 3, 1}, 50}),
    [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// The sizes and bin counts every user relies on: a volume smaller than one
// group in every direction, a large volume, a picture; one bin, a count that
// is no multiple of the clear kernel's 32, and the usual 256.
struct ShapeCase {
    std::string name;
    GLenum target;
    std::array<int, 3> size;
    int bins;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

// Crosses three shapes with three bin counts into nine cases, with names such as
// "Volume5x5x3Bins100". gtest needs these names to be unique and made of letters, digits and
// underscores. The list is built before any SetUp runs, so it holds plain data only.
std::vector<ShapeCase> ShapeCases() {
    struct Shape {
        const char* name;
        GLenum target;
        std::array<int, 3> size;
    };
    std::vector<ShapeCase> cases;
    for (const Shape& shape : {Shape{"Volume5x5x3", GL_TEXTURE_3D, {5, 5, 3}},
                               Shape{"Volume100x100x10", GL_TEXTURE_3D, {100, 100, 10}},
                               Shape{"Picture7x5", GL_TEXTURE_2D, {7, 5, 1}}})
        for (int bins : {1, 100, 256})
            cases.push_back({std::string(shape.name) + "Bins" + std::to_string(bins), shape.target, shape.size, bins});
    return cases;
}

class HistogramShapes : public testing::TestWithParam<ShapeCase> {
protected:
    void SetUp() override { testsupport::TestWindow(); }
};

TEST_P(HistogramShapes, CountEveryTexelOnceAsTheCpuBins) {
    const ShapeCase& c = GetParam();
    const std::size_t texels = std::size_t(c.size[0]) * c.size[1] * c.size[2];
    // Overwriting the first two entries needs at least two texels. The smallest shape, 7 x 5, has
    // 35.
    std::vector<float> values = Values(texels, 5);
    // The first texels hold 0 and 1 exactly: the first and the last bin.
    values[0] = 0.0f;
    values[1] = 1.0f;
    const Texture texture(c.target, GL_R32F, c.size, GL_RED, values.data());
    GLSLHistogram histogram;
    std::vector<float> out;
    ASSERT_TRUE(histogram.Calculate(texture.Id(), out, c.bins, 0));
    EXPECT_EQ(out, CpuHistogram(values, 1, c.bins));
    // Values inside 0..1 are all counted, each once.
    std::vector<float> inside(texels);
    // Clamping moves the values outside 0..1 onto the first and last bin, so no texel may be
    // dropped and the counts must add up to the number of texels.
    for (std::size_t i = 0; i < texels; ++i) inside[i] = std::clamp(values[i], 0.0f, 1.0f);
    const Texture clamped(c.target, GL_R32F, c.size, GL_RED, inside.data());
    // Reuses the vector that still holds the first result, so the total below would be wrong if
    // the counts were added to it.
    ASSERT_TRUE(histogram.Calculate(clamped.Id(), out, c.bins, 0));
    float counted = 0.0f;
    // Steps over whole bins and adds red only, the one channel this texture has. The largest
    // total, 100 x 100 x 10 = 100000, is exact in a float.
    for (std::size_t i = 0; i < out.size(); i += 4) counted += out[i];
    EXPECT_EQ(counted, float(texels));
}

INSTANTIATE_TEST_SUITE_P(Sizes, HistogramShapes, testing::ValuesIn(ShapeCases()),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

// The post-processing of Calculate as the CPU does it, in the documented
// order: clear bin 0, per-channel sum, per-channel largest, voxel count.
std::vector<float> CpuPostProcess(std::vector<float> h, int flags, float voxels) {
    // Works on its own copy of the counts, so each step sees what the steps before it left.
    const std::size_t entries = h.size() / 4;
    // Folds each channel from 0 and divides the channel by the result. Starting at 0 suits both
    // the sum and the largest value because counts are never negative.
    auto perChannel = [&](auto measure) {
        for (std::size_t c = 0; c < 4; ++c) {
            float divisor = 0.0f;
            for (std::size_t i = 0; i < entries; ++i) divisor = measure(divisor, h[i * 4 + c]);
            // A channel without counts would otherwise divide 0 by 0 and turn into NaN. Dividing
            // by 1 keeps it at zero.
            if (divisor == 0.0f) divisor = 1.0f;
            for (std::size_t i = 0; i < entries; ++i) h[i * 4 + c] /= divisor;
        }
    };
    // Clearing comes first so that bin 0 has no part in the divisors: counts 3, 2, 1 become 0, 2,
    // 1 and their largest is 2, not 3.
    if (flags & HistogramFlags::ClearFirstBin)
        for (std::size_t c = 0; c < 4; ++c) h[c] = 0.0f;
    if (flags & HistogramFlags::NormalizeToSum) perChannel([](float a, float v) { return a + v; });
    // After the sum step this still scales the largest bin to 1, so the two flags together end, up
    // to rounding, where the maximum alone would.
    if (flags & HistogramFlags::NormalizeToMax) perChannel([](float a, float v) { return std::max(a, v); });
    // Comes last, so with NormalizeToMax the largest bin ends at 1 / voxels instead of 1.
    if (flags & HistogramFlags::DivideByVoxelCount)
        for (float& v : h) v /= voxels;
    return h;
}

struct FlagCase {
    std::string name;
    int flags;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class HistogramFlagSets : public testing::TestWithParam<FlagCase> {
protected:
    void SetUp() override { testsupport::TestWindow(); }
};

TEST_P(HistogramFlagSets, PostProcessTheCountsInOrder) {
    const int flags = GetParam().flags;
    const std::array<int, 3> size = {9, 6, 5};
    const std::size_t texels = std::size_t(size[0]) * size[1] * size[2];
    // Two channels of different spread; many zeros so that bin 0 matters.
    std::vector<float> values = Values(texels * 2, 23);
    // A step of three over two interleaved channels hits them in turn (indices 0, 3, 6), so each
    // channel gets 90 forced zeros among its 270 values.
    for (std::size_t i = 0; i < values.size(); i += 3) values[i] = 0.0f;
    const Texture texture(GL_TEXTURE_3D, GL_RG32F, size, GL_RG, values.data());
    GLSLHistogram histogram;
    std::vector<float> out;
    ASSERT_TRUE(histogram.Calculate(texture.Id(), out, 64, flags));
    // The voxel count is the number of texels, 9 x 6 x 5 = 270, not the 540 floats in the two
    // channels.
    const std::vector<float> expected = CpuPostProcess(CpuHistogram(values, 2, 64), flags, float(texels));
    // Stops the test on a size mismatch, since the loop below indexes both lists.
    ASSERT_EQ(out.size(), expected.size());
    // Allows a few units in the last place, as the GPU path and the CPU may round the divisions
    // differently.
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << "value " << i;
}

// Single flags show each step alone. The combinations show the order, for example that clearing
// happens before the divisor is taken.
INSTANTIATE_TEST_SUITE_P(
    Flags, HistogramFlagSets,
    testing::Values(FlagCase{"None", 0}, FlagCase{"ClearFirstBin", HistogramFlags::ClearFirstBin},
                    FlagCase{"NormalizeToSum", HistogramFlags::NormalizeToSum},
                    FlagCase{"NormalizeToMax", HistogramFlags::NormalizeToMax},
                    FlagCase{"DivideByVoxelCount", HistogramFlags::DivideByVoxelCount},
                    FlagCase{"ClearThenMax", HistogramFlags::ClearFirstBin | HistogramFlags::NormalizeToMax},
                    FlagCase{"ClearThenSum", HistogramFlags::ClearFirstBin | HistogramFlags::NormalizeToSum},
                    FlagCase{"SumThenMax", HistogramFlags::NormalizeToSum | HistogramFlags::NormalizeToMax},
                    FlagCase{"MaxThenVoxels", HistogramFlags::NormalizeToMax | HistogramFlags::DivideByVoxelCount},
                    FlagCase{"All", HistogramFlags::ClearFirstBin | HistogramFlags::NormalizeToSum |
                                        HistogramFlags::NormalizeToMax | HistogramFlags::DivideByVoxelCount}),
    [](const testing::TestParamInfo<FlagCase>& info) { return info.param.name; });

class Histogram : public testing::Test {
protected:
    void SetUp() override { testsupport::TestWindow(); }
};

TEST_F(Histogram, FlagsNormaliseInTheirOrder) {
    // Values 0, 0, 0, 0.5, 0.5, 1 in a 2 x 3 picture, three bins: counts 3, 2, 1.
    const std::vector<float> values = {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 1.0f};
    const Texture texture(GL_TEXTURE_2D, GL_R32F, {2, 3, 1}, GL_RED, values.data());
    GLSLHistogram histogram;
    // Runs one set of flags and picks the red value of bins 0, 1 and 2, which lie four floats
    // apart. It checks with EXPECT because a lambda that returns a value cannot hold an ASSERT.
    auto red = [&](int flags) {
        std::vector<float> out;
        EXPECT_TRUE(histogram.Calculate(texture.Id(), out, 3, flags));
        return std::vector<float>{out[0], out[4], out[8]};
    };
    // With three bins the factor is 2, so 0.5 falls in bin 1 and 1.0 in bin 2.
    EXPECT_EQ(red(0), (std::vector<float>{3, 2, 1}));
    EXPECT_EQ(red(HistogramFlags::NormalizeToMax), (std::vector<float>{1.0f, 2.0f / 3.0f, 1.0f / 3.0f}));
    EXPECT_EQ(red(HistogramFlags::NormalizeToSum), (std::vector<float>{0.5f, 2.0f / 6.0f, 1.0f / 6.0f}));
    // Matches the sum normalisation because all six texels were counted, so the sum and the voxel
    // count are both 6.
    EXPECT_EQ(red(HistogramFlags::DivideByVoxelCount), (std::vector<float>{0.5f, 2.0f / 6.0f, 1.0f / 6.0f}));
    // Clearing leaves 0, 2, 1, and dividing by the new largest value, 2, gives 0, 1, 0.5.
    EXPECT_EQ(red(HistogramFlags::ClearFirstBin | HistogramFlags::NormalizeToMax),
              (std::vector<float>{0.0f, 1.0f, 0.5f}));
    // Channels the texture lacks stay zero under every normalisation.
    std::vector<float> out;
    ASSERT_TRUE(histogram.Calculate(texture.Id(), out, 3, HistogramFlags::NormalizeToMax | HistogramFlags::NormalizeToSum));
    // A 0 / 0 in an empty channel would give NaN, which compares unequal to zero and fails here.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(out[i * 4 + 1] + out[i * 4 + 2] + out[i * 4 + 3], 0.0f);
}

TEST_F(Histogram, RefusalsLeaveTheOutputAlone) {
    // Sized for the largest upload, the RGB volume with 64 x 3 = 192 floats. The red volume reads
    // the first 64 and the RGB picture the first 144.
    const std::vector<float> values(4 * 4 * 4 * 3, 0.5f);
    const Texture rgb(GL_TEXTURE_3D, GL_RGB32F, {4, 4, 4}, GL_RGB, values.data());
    const Texture red(GL_TEXTURE_3D, GL_R32F, {4, 4, 4}, GL_RED, values.data());
    // Created by hand because the Texture helper uploads floats, which GL does not accept for an
    // integer format. It is deleted by hand below for the same reason.
    GLuint integer = 0;
    glCreateTextures(GL_TEXTURE_3D, 1, &integer);
    glTextureStorage3D(integer, 1, GL_R32UI, 4, 4, 4);
    GLSLHistogram histogram;
    // A size and value no successful call here could leave, so any write to the output shows.
    const std::vector<float> untouched = {42.0f};
    std::vector<float> out = untouched;
    EXPECT_FALSE(histogram.Calculate(0, out, 256, 0));
    EXPECT_FALSE(histogram.Calculate(red.Id(), out, 0, 0));
    // One past the limit is refused, while the limit itself is accepted further down, so the bound
    // is inclusive.
    EXPECT_FALSE(histogram.Calculate(red.Id(), out, GL::GetMaxTextureSize() + 1, 0));
    EXPECT_FALSE(histogram.Calculate(rgb.Id(), out, 256, 0));
    const Texture rgbPicture(GL_TEXTURE_2D, GL_RGB32F, {8, 6, 1}, GL_RGB, values.data());
    EXPECT_FALSE(histogram.Calculate(rgbPicture.Id(), out, 256, 0));
    EXPECT_FALSE(histogram.Calculate(integer, out, 256, 0));
    // The same vector went through all six refusals, so this one comparison covers them together.
    EXPECT_EQ(out, untouched);
    glDeleteTextures(1, &integer);
    EXPECT_TRUE(histogram.Calculate(red.Id(), out, GL::GetMaxTextureSize(), 0));
    // Four floats per bin, though the texture has one channel.
    EXPECT_EQ(out.size(), std::size_t(GL::GetMaxTextureSize()) * 4);
}

TEST(ComputeGroups, CoverEveryItemRoundingUp) {
    struct Case {
        int extent, local;
        GLuint groups;
    };
    // 13 items in groups of 8 need two groups, the second partly idle, and 256 in groups of 4 need
    // exactly 64. Zero and negative extents still give one group.
    for (const Case& c : {Case{0, 8, 1}, Case{1, 8, 1}, Case{8, 8, 1}, Case{9, 8, 2}, Case{13, 8, 2}, Case{5, 4, 2},
                          Case{256, 4, 64}, Case{-3, 8, 1}})
        EXPECT_EQ(GroupsCovering(c.extent, c.local), c.groups) << c.extent << " items in groups of " << c.local;
}

TEST(ComputeGroups, DispatchRaisesZeroCountsToOne) {
    // GL accepts a dispatch with a zero count but launches no groups, so without the raising the
    // shader would write nothing.
    testsupport::TestWindow();
    // Each group writes the number of groups it was launched with.
    glComputeShader program(
        "#version 430\n"
        "layout (local_size_x = 1) in;"
        "layout (r32ui, binding = 0) writeonly uniform uimage1D Groups;"
        "void main() {"
        " imageStore(Groups, 0, uvec4(gl_NumWorkGroups.x));"
        " imageStore(Groups, 1, uvec4(gl_NumWorkGroups.y));"
        " imageStore(Groups, 2, uvec4(gl_NumWorkGroups.z));"
        "}",
        "");
    ASSERT_TRUE(program.IsLinked());
    GLuint counts = 0;
    glCreateTextures(GL_TEXTURE_1D, 1, &counts);
    glTextureStorage1D(counts, 1, GL_R32UI, 3);
    glUseProgram(program.GetProgram());
    // Image unit 0 and GL_R32UI have to match the binding and the r32ui layout declared in the
    // shader.
    glBindImageTexture(0, counts, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_R32UI);
    // The five groups all write the same values to the same three texels, so the order in which
    // they run does not matter.
    DispatchCompute(0, 5, 0);
    glUseProgram(0);
    // Image writes from a shader are not ordered with later reads by themselves. The barrier makes
    // them visible to glGetTextureImage.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    std::array<std::uint32_t, 3> groups{};
    glGetTextureImage(counts, 0, GL_RED_INTEGER, GL_UNSIGNED_INT, sizeof(groups), groups.data());
    glDeleteTextures(1, &counts);
    EXPECT_EQ(groups, (std::array<std::uint32_t, 3>{1, 5, 1}));
}

}  // namespace
