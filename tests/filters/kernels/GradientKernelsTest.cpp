// The gradient kernels against independent references: ITK's
// GradientImageFilter for central differences, a CPU Sobel with zeros
// outside, the length channel for the magnitude; half-float inputs.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <itkGradientImageFilter.h>
#include <itkImage.h>

#include <cmath>
#include <random>
#include <vector>

#include "filters/kernels/GLSLGradient.h"
#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"

namespace {

using kerneltest::IndexOf;

// Runs the central difference, Sobel and magnitude kernels on small volumes and compares the
// voxels read back with worked-out values, ITK or a CPU calculation. Most tests go through
// Gradient, which picks one of the two gradient kernels by a flag and returns four floats a voxel:
// the vector and its length. The two kernels differ in sign and scale, so a ramp rising by 1 a
// voxel gives -1 from central differences and 2 from Sobel. The CPU references read zero outside
// the volume, and CentralDifferencesCoverage repeats the central difference check over several
// volume sizes.
class GradientKernels : public filtertest::FilterFixture {
protected:
    static glm::vec4 At(const std::vector<float>& rgba, glm::ivec3 d, int x, int y, int z) {
        const std::size_t i = IndexOf(d, x, y, z) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    static bool Inside(glm::ivec3 d, int x, int y, int z) {
        return x > 0 && y > 0 && z > 0 && x < d.x - 1 && y < d.y - 1 && z < d.z - 1;
    }
    // Folds a method of a shared instance and a free function into one call, so a test can loop
    // over both kernels. The output is a new volume on each call, so results do not mix.
    std::vector<float> Gradient(const BasicVolumeTexture::Pointer& input, bool sobel) {
        const auto output = kerneltest::EmptyLike(input, "Gradients", GL_RGBA32F);
        const bool ran = sobel ? GLSLGradient::Instance().RunSobel(input, output)
                               : ComputeGradientCentralDifferences(input, output);
        EXPECT_TRUE(ran);
        return kerneltest::ReadVolume(output, 4);
    }
};

TEST_F(GradientKernels, RampAlongXGivesMinusOneByCentralDifferencesAndTwoBySobel) {
    const glm::ivec3 d{8, 6, 5};
    const auto ramp = kerneltest::ScalarVolume("Ramp", d, [](int x, int, int) { return float(x); });
    const std::vector<float> central = Gradient(ramp, false);
    const std::vector<float> sobel = Gradient(ramp, true);
    // Faces are left out because a zero neighbour breaks the ramp there. At x = 7 central
    // differences would give -0.5 * (0 - 6) = 3 instead of -1.
    for (int z = 1; z < d.z - 1; ++z)
        for (int y = 1; y < d.y - 1; ++y)
            for (int x = 1; x < d.x - 1; ++x) {
                // -0.5 * ((x + 1) - (x - 1)) = -1, and the length is 1.
                EXPECT_EQ(At(central, d, x, y, z), glm::vec4(-1, 0, 0, 1)) << x << "," << y << "," << z;
                // The smoothing weights across the axis add up to 4 * 4 = 16 and the two sides
                // differ by 2, so 16 * 2 / 16 = 2. Along y and z the two sides cancel.
                EXPECT_EQ(At(sobel, d, x, y, z), glm::vec4(2, 0, 0, 2)) << x << "," << y << "," << z;
            }
}

TEST_F(GradientKernels, ConstantVolumeHasGradientsOnlyOnItsFaces) {
    const glm::ivec3 d{6, 5, 4};
    const auto constant = kerneltest::ScalarVolume("One", d, [](int, int, int) { return 1.0f; });
    const std::vector<float> central = Gradient(constant, false);
    // The neighbour at x = -1 reads 0, so the result is -0.5 * (1 - 0) = -0.5. On the far face the
    // missing neighbour is on the other side and the sign turns. The chosen y and z are inside, so
    // only x contributes.
    EXPECT_EQ(At(central, d, 0, 2, 2), glm::vec4(-0.5f, 0, 0, 0.5f));
    EXPECT_EQ(At(central, d, d.x - 1, 2, 2), glm::vec4(0.5f, 0, 0, 0.5f));
    EXPECT_EQ(At(central, d, 2, 2, 1), glm::vec4(0, 0, 0, 0));
}

TEST_F(GradientKernels, CentralDifferencesAreITKsGradientNegatedInside) {
    const glm::ivec3 d{11, 9, 7};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<float> values(std::size_t(d.x * d.y * d.z));
    for (float& v : values) v = value(random);
    const auto input =
        kerneltest::ScalarVolume("Random", d, [&](int x, int y, int z) { return values[IndexOf(d, x, y, z)]; });
    const std::vector<float> ours = Gradient(input, false);

    using Image = itk::Image<float, 3>;
    auto image = Image::New();
    Image::RegionType region;
    region.SetSize({std::size_t(d.x), std::size_t(d.y), std::size_t(d.z)});
    image->SetRegions(region);
    image->Allocate();
    // A plain copy is enough only if IndexOf runs x fastest, as ITK's buffer does. The gradient is
    // read with the same index further down.
    std::copy(values.begin(), values.end(), image->GetBufferPointer());
    auto filter = itk::GradientImageFilter<Image, float, float>::New();
    filter->SetInput(image);
    // Derivatives are wanted per voxel step, whatever spacing the image carries.
    filter->SetUseImageSpacing(false);
    filter->Update();
    const auto* itkGradient = filter->GetOutput()->GetBufferPointer();
    // Only inner voxels are compared: ITK repeats the edge value at the border, where the kernel
    // reads zero.
    for (int z = 1; z < d.z - 1; ++z)
        for (int y = 1; y < d.y - 1; ++y)
            for (int x = 1; x < d.x - 1; ++x) {
                const auto& g = itkGradient[IndexOf(d, x, y, z)];
                const glm::vec4 o = At(ours, d, x, y, z);
                // The kernel's vector points against the direction of increase, so ITK's is
                // negated. The length below is not affected by the sign.
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(o[c], -g[unsigned(c)], 1e-6) << x << "," << y << "," << z;
                EXPECT_NEAR(o.w, std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]), 1e-6);
            }
}

// The Sobel gradient written out: derivative (-1, 0, 1) along the axis,
// smoothing (1, 2, 1) across it, divided by 16, zeros outside.
glm::vec3 CpuSobel(const std::vector<float>& v, glm::ivec3 d, int x, int y, int z) {
    const float dr[3] = {-1, 0, 1}, sm[3] = {1, 2, 1};
    glm::vec3 g(0.0f);
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                const int qx = x + i - 1, qy = y + j - 1, qz = z + k - 1;
                // Skipping a sample is the same as reading 0. The divisor stays 16, so a face
                // voxel is not scaled up for the samples it lacks.
                if (qx < 0 || qy < 0 || qz < 0 || qx >= d.x || qy >= d.y || qz >= d.z) continue;
                const float f = v[IndexOf(d, qx, qy, qz)];
                // Each component takes the derivative weight along its own axis and smoothing
                // along the other two. The neighbour one step up in x alone (i = 2, j = k = 1)
                // adds 1 * 2 * 2 = 4 times its value to x and nothing to y and z, since dr[1] is
                // 0.
                g += glm::vec3(dr[i] * sm[j] * sm[k], sm[i] * dr[j] * sm[k], sm[i] * sm[j] * dr[k]) * f;
            }
    return g / 16.0f;
}

TEST_F(GradientKernels, SobelEqualsACpuSobelAtEveryVoxelAndMagnitudeIsTheLength) {
    const glm::ivec3 d{10, 9, 6};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<float> values(std::size_t(d.x * d.y * d.z));
    for (float& v : values) v = value(random);
    const auto input =
        kerneltest::ScalarVolume("Random", d, [&](int x, int y, int z) { return values[IndexOf(d, x, y, z)]; });
    // Gradient is not used here because the magnitude kernel needs the gradient volume itself, not
    // the values read back from it.
    const auto gradients = kerneltest::EmptyLike(input, "Gradients", GL_RGBA32F);
    ASSERT_TRUE(GLSLGradient::Instance().RunSobel(input, gradients));
    const std::vector<float> sobel = kerneltest::ReadVolume(gradients, 4);
    const auto magnitude = kerneltest::EmptyLike(gradients, "Gradient Magnitude", GL_R32F);
    ASSERT_TRUE(ComputeGradientMagnitude(gradients, magnitude));
    const std::vector<float> lengths = kerneltest::ReadVolume(magnitude, 1);
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x) {
                const glm::vec3 expected = CpuSobel(values, d, x, y, z);
                const glm::vec4 o = At(sobel, d, x, y, z);
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(o[c], expected[c], 1e-5) << x << "," << y << "," << z;
                // The length is held against the kernel's own vector, so an error in the vector is
                // not reported again here.
                EXPECT_NEAR(o.w, glm::length(glm::vec3(o)), 1e-6);
                // Exact equality: a length worked out again with other rounding would fail.
                EXPECT_EQ(lengths[IndexOf(d, x, y, z)], o.w);
            }
}

TEST_F(GradientKernels, HalfFloatInputGivesTheSingleFloatResult) {
    const glm::ivec3 d{9, 8, 5};
    // Multiples of 1/8 below 4 are exact in half floats.
    const auto value = [](int x, int y, int z) { return float((x * 3 + y * 5 + z * 7) % 29) / 8.0f; };
    const auto half = kerneltest::ScalarVolume("Half", d, value, GL_R16F);
    const auto single = kerneltest::ScalarVolume("Single", d, value, GL_R32F);
    // If the volume were stored as single floats after all, the comparison below would prove
    // nothing.
    ASSERT_EQ(DataFormatOf(half->GetTextureId()), GLenum(GL_R16F));
    for (bool sobel : {false, true}) {
        const std::vector<float> fromHalf = Gradient(half, sobel);
        EXPECT_EQ(fromHalf, Gradient(single, sobel)) << (sobel ? "Sobel" : "central differences");
        // Two kernels that wrote nothing would also agree, so the result must not be all zero.
        EXPECT_NE(fromHalf, std::vector<float>(fromHalf.size(), 0.0f));
    }
}

TEST_F(GradientKernels, MissingVolumesAndOtherSizesAreRefused) {
    const auto input = kerneltest::ScalarVolume("In", {4, 4, 4}, [](int x, int, int) { return float(x); });
    const auto output = kerneltest::EmptyLike(input, "Gradients", GL_RGBA32F);
    // Differs from the output in z alone, so a check of width and height would not be enough to
    // refuse it.
    const auto small = kerneltest::ScalarVolume("Small", {4, 4, 2}, [](int, int, int) { return 1.0f; });
    EXPECT_FALSE(ComputeGradientCentralDifferences(nullptr, output));
    EXPECT_FALSE(ComputeGradientCentralDifferences(input, nullptr));
    EXPECT_FALSE(GLSLGradient::Instance().RunSobel(small, output));
    EXPECT_FALSE(ComputeGradientMagnitude(output, nullptr));
    // 4 * 4 * 4 voxels of 4 channels are 256 floats, still zero after the refused calls.
    EXPECT_EQ(kerneltest::ReadVolume(output, 4), std::vector<float>(256, 0.0f));
}

struct VolumeSize {
    glm::ivec3 d;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VolumeSize. A failing case is then shown as 17x16x15 and not as raw bytes.
void PrintTo(const VolumeSize& size, std::ostream* out) { *out << size.d.x << "x" << size.d.y << "x" << size.d.z; }

class CentralDifferencesCoverage : public GradientKernels, public ::testing::WithParamInterface<VolumeSize> {};

// Sizes that leave part of a kernel's block or group past the edge along
// each axis: every voxel is written once, with the differences of its
// neighbours (zeros outside) over stale values that a missed voxel keeps.
TEST_P(CentralDifferencesCoverage, EveryVoxelHoldsTheDifferencesOfItsNeighbours) {
    const glm::ivec3 d = GetParam().d;
    // The seed follows from the size, so each size has its own values and gets the same ones on a
    // rerun.
    std::mt19937 random(unsigned(d.x * 10000 + d.y * 100 + d.z));
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> values(std::size_t(d.x) * std::size_t(d.y) * std::size_t(d.z));
    for (float& v : values) v = value(random);
    const auto input =
        kerneltest::ScalarVolume("Random", d, [&](int x, int y, int z) { return values[IndexOf(d, x, y, z)]; });
    const auto output = kerneltest::EmptyLike(input, "Gradients", GL_RGBA32F);
    // Inputs lie between -1 and 1, so no component can exceed 1 in magnitude and a length is never
    // negative. A voxel left at -7 cannot pass for a result.
    const float stale[4] = {-7.0f, -7.0f, -7.0f, -7.0f};
    glClearTexImage(output->GetTextureId(), 0, GL_RGBA, GL_FLOAT, stale);
    ASSERT_TRUE(ComputeGradientCentralDifferences(input, output));
    const std::vector<float> ours = kerneltest::ReadVolume(output, 4);
    const auto v = [&](int x, int y, int z) {
        const bool inside = x >= 0 && y >= 0 && z >= 0 && x < d.x && y < d.y && z < d.z;
        return inside ? values[IndexOf(d, x, y, z)] : 0.0f;
    };
    int wrong = 0;
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x) {
                const glm::vec3 expected = -0.5f * glm::vec3(v(x + 1, y, z) - v(x - 1, y, z),
                                                             v(x, y + 1, z) - v(x, y - 1, z),
                                                             v(x, y, z + 1) - v(x, y, z - 1));
                const glm::vec4 o = At(ours, d, x, y, z);
                // The components are a subtraction and a halving, so they must match exactly. The
                // length goes through a square root and gets a relative tolerance, and <= lets a
                // zero length pass when that tolerance is itself 0.
                const bool same = glm::vec3(o) == expected &&
                                  std::abs(o.w - glm::length(expected)) <= 1e-6f * glm::length(expected);
                // All mismatches are counted, but only the first five are printed.
                if (!same && ++wrong <= 5)
                    ADD_FAILURE() << "voxel " << x << "," << y << "," << z << ": (" << o.x << ", " << o.y << ", "
                                  << o.z << ", " << o.w << ")";
            }
    EXPECT_EQ(wrong, 0);
}

// The sizes with an axis of one voxel have both neighbours outside on that axis, so the difference
// there must be 0.
INSTANTIATE_TEST_SUITE_P(Sizes, CentralDifferencesCoverage,
                         ::testing::Values(VolumeSize{{17, 16, 15}}, VolumeSize{{100, 100, 10}},
                                           VolumeSize{{65, 3, 9}}, VolumeSize{{5, 1, 1}}, VolumeSize{{1, 7, 6}}));

TEST(SobelTable, EntriesAreTheDerivativeSmoothedAcrossTheOtherAxes) {
    const auto& t = GLSLGradient::SobelTable();
    // Three floats an entry, with n running x fastest, then y, then z: 13 is the centre, 14 one
    // step up in x and 22 one step up in z.
    const auto entry = [&](int n) { return glm::vec3(t[std::size_t(n) * 3], t[std::size_t(n) * 3 + 1], t[std::size_t(n) * 3 + 2]); };
    EXPECT_EQ(entry(0), glm::vec3(-1, -1, -1));
    EXPECT_EQ(entry(13), glm::vec3(0, 0, 0));
    EXPECT_EQ(entry(14), glm::vec3(4, 0, 0));
    EXPECT_EQ(entry(22), glm::vec3(0, 0, 4));
    EXPECT_EQ(entry(26), glm::vec3(1, 1, 1));
    glm::vec3 positive(0.0f);
    for (int n = 0; n < 27; ++n) positive += glm::max(entry(n), glm::vec3(0.0f));
    // The positive side of each axis weighs (1 + 2 + 1) * (1 + 2 + 1) = 16, the number CpuSobel
    // divides by. The table itself is not divided.
    EXPECT_EQ(positive, glm::vec3(16, 16, 16));
}

}  // namespace
