// Down-sampling: the output sizes and factors as a table, block averages
// against ITK's BinShrinkImageFilter for even sizes, odd axes of 17 or
// more averaging whole 2-blocks, half-float inputs and the refusals.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <itkBinShrinkImageFilter.h>
#include <itkImage.h>

#include <random>
#include <string>
#include <vector>

#include "filters/kernels/Downsample.h"
#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"

namespace {

using kerneltest::IndexOf;

struct SizeCase {
    glm::ivec3 input;
    glm::ivec3 output;
    glm::ivec3 factors;
};
void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.input.x << "x" << c.input.y << "x" << c.input.z;
}

class DownsampleSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DownsampleSizes, HalvesAxesThatStayAtLeastEightLong) {
    const SizeCase c = GetParam();
    // An axis is halved, rounding down, only if at least 8 voxels remain: 16 and 17 become 8,
    // while 15 would become 7 and stays 15.
    EXPECT_EQ(DownsampledSize(c.input), c.output);
    // The factor is a whole number even for odd lengths: 17 to 8 and 33 to 16 both give 2.
    EXPECT_EQ(DownsampleFactors(c.input, c.output), c.factors);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DownsampleSizes,
    ::testing::Values(SizeCase{{512, 512, 12}, {256, 256, 12}, {2, 2, 1}},
                      SizeCase{{15, 16, 17}, {15, 8, 8}, {1, 2, 2}},
                      SizeCase{{10, 10, 10}, {10, 10, 10}, {1, 1, 1}},
                      SizeCase{{33, 1, 7}, {16, 1, 7}, {2, 1, 1}}),
    [](const ::testing::TestParamInfo<SizeCase>& info) {
        // The sizes make each test name unique, as GoogleTest requires, and "x" is used since the
        // name may hold only letters, digits and underscores.
        const glm::ivec3 d = info.param.input;
        return "From" + std::to_string(d.x) + "x" + std::to_string(d.y) + "x" + std::to_string(d.z);
    });

class DownsampleKernel : public filtertest::FilterFixture {
protected:
    // Whole numbers, so that sums and halving are exact in any order.
    static std::vector<float> WholeNumbers(glm::ivec3 d, unsigned seed) {
        std::mt19937 random(seed);
        // Even a block of eight sums to at most 8000, and an eighth of that needs three binary
        // places, well within the 24 bits of a float. The tests can therefore compare with
        // EXPECT_EQ.
        std::uniform_int_distribution<int> value(0, 1000);
        std::vector<float> values(std::size_t(d.x * d.y * d.z));
        for (float& v : values) v = float(value(random));
        return values;
    }
    static std::vector<float> Downsampled(const BasicVolumeTexture::Pointer& input) {
        auto output = input->MakeDerivedResized("Downsampled", DownsampledSize(input->dimensions));
        // The textures must exist before the kernel can write to them. EXPECT is used because the
        // ASSERT macros return without a value, which a function returning a vector cannot do.
        EXPECT_TRUE(output->CreateGLTextures());
        EXPECT_TRUE(ComputeDownsample(input, output));
        return kerneltest::ReadVolume(output, 1);
    }
    static std::vector<float> ItkBinShrink(const std::vector<float>& values, glm::ivec3 d, glm::ivec3 factors) {
        using Image = itk::Image<float, 3>;
        auto image = Image::New();
        Image::RegionType region;
        region.SetSize({std::size_t(d.x), std::size_t(d.y), std::size_t(d.z)});
        // The region has to be set before Allocate, which takes the buffer size from it.
        image->SetRegions(region);
        image->Allocate();
        // The plain copy relies on the values being stored with x running fastest, as in ITK's
        // buffer.
        std::copy(values.begin(), values.end(), image->GetBufferPointer());
        auto filter = itk::BinShrinkImageFilter<Image, Image>::New();
        filter->SetInput(image);
        itk::BinShrinkImageFilter<Image, Image>::ShrinkFactorsType shrink;
        shrink[0] = unsigned(factors.x);
        shrink[1] = unsigned(factors.y);
        shrink[2] = unsigned(factors.z);
        filter->SetShrinkFactors(shrink);
        // ITK filters run on demand; until Update the output holds no pixels.
        filter->Update();
        const Image* out = filter->GetOutput();
        const auto size = out->GetLargestPossibleRegion().GetSize();
        // The pixels are copied into the returned vector because the image belongs to the filter,
        // which ends with this function.
        return {out->GetBufferPointer(), out->GetBufferPointer() + size[0] * size[1] * size[2]};
    }
};

TEST_F(DownsampleKernel, EvenSizesEqualItksBinShrink) {
    // In both sizes x and y are halved, but z is not: 12 would become 6, and 6 would become 3. The
    // blocks are thus 2 by 2 by 1, and d / out gives ITK the same factors.
    for (const glm::ivec3 d : {glm::ivec3(16, 20, 12), glm::ivec3(24, 16, 6)}) {
        const std::vector<float> values = WholeNumbers(d, unsigned(d.x + d.z));
        const auto input = kerneltest::ScalarVolume("Whole", d, [&](int x, int y, int z) { return values[IndexOf(d, x, y, z)]; });
        const glm::ivec3 out = DownsampledSize(d);
        EXPECT_EQ(Downsampled(input), ItkBinShrink(values, d, d / out)) << d.x << "x" << d.y << "x" << d.z;
    }
}

TEST_F(DownsampleKernel, OddAxisOfSeventeenAveragesWholeTwoBlocks) {
    const glm::ivec3 d{17, 10, 4};
    const std::vector<float> values = WholeNumbers(d, 17);
    const auto input = kerneltest::ScalarVolume("Odd", d, [&](int x, int y, int z) { return values[IndexOf(d, x, y, z)]; });
    const std::vector<float> out = Downsampled(input);
    // Only x is halved, from 17 to 8, since 10 and 4 are too short. The last block averages
    // columns 14 and 15, so column 16 goes into no output voxel.
    const glm::ivec3 o{8, 10, 4};
    ASSERT_EQ(out.size(), std::size_t(o.x * o.y * o.z));
    for (int z = 0; z < o.z; ++z)
        for (int y = 0; y < o.y; ++y)
            for (int x = 0; x < o.x; ++x)
                EXPECT_EQ(out[IndexOf(o, x, y, z)],
                          (values[IndexOf(d, 2 * x, y, z)] + values[IndexOf(d, 2 * x + 1, y, z)]) / 2.0f)
                    << x << "," << y << "," << z;
}

TEST_F(DownsampleKernel, UnchangedSizeCopiesTheValues) {
    // Halving would leave 5 voxels on each axis, so all factors are 1 and each block is a single
    // voxel.
    const glm::ivec3 d{10, 10, 10};
    const std::vector<float> values = WholeNumbers(d, 10);
    const auto input = kerneltest::ScalarVolume("Small", d, [&](int x, int y, int z) { return values[IndexOf(d, x, y, z)]; });
    EXPECT_EQ(Downsampled(input), values);
}

TEST_F(DownsampleKernel, HalfFloatInputGivesTheSingleFloatResult) {
    const glm::ivec3 d{16, 16, 8};
    // The values are eighths from 0 to 3.5, which a half float holds exactly. Both inputs
    // therefore carry the same numbers, and a difference can only come from how the format is
    // handled.
    const auto value = [](int x, int y, int z) { return float((x * 3 + y * 5 + z * 7) % 29) / 8.0f; };
    const auto half = kerneltest::ScalarVolume("Half", d, value, GL_R16F);
    const auto single = kerneltest::ScalarVolume("Single", d, value, GL_R32F);
    const std::vector<float> fromHalf = Downsampled(half);
    EXPECT_EQ(fromHalf, Downsampled(single));
    // Two results of nothing but zeros would also be equal, so that case is excluded.
    EXPECT_NE(fromHalf, std::vector<float>(fromHalf.size(), 0.0f));
}

TEST_F(DownsampleKernel, RefusesMissingVolumesWrongSizesAndColour) {
    const glm::ivec3 d{16, 16, 8};
    const auto input = kerneltest::ScalarVolume("In", d, [](int x, int, int) { return float(x); });
    auto output = input->MakeDerivedResized("Downsampled", DownsampledSize(d));
    ASSERT_TRUE(output->CreateGLTextures());
    // The right size for this input is 8 by 8 by 8; here x has been left unhalved.
    auto wrong = input->MakeDerivedResized("Wrong", {16, 8, 8});
    ASSERT_TRUE(wrong->CreateGLTextures());
    const auto colour = kerneltest::VectorVolume("Colour", d, [](int, int, int) { return glm::vec4(1.0f); });
    EXPECT_FALSE(ComputeDownsample(nullptr, output));
    EXPECT_FALSE(ComputeDownsample(input, nullptr));
    EXPECT_FALSE(ComputeDownsample(input, wrong));
    EXPECT_FALSE(ComputeDownsample(colour, output));
    // The output is read after all four refusals, so a write by one that was given this volume
    // would show.
    EXPECT_EQ(kerneltest::ReadVolume(output, 1), std::vector<float>(8 * 8 * 8, 0.0f));
}

}  // namespace
