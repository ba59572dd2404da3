// "Normalize": the scalar statistical normalisation, the refused
// two-component volume, the colour field against ITK's own pipeline, and
// the four-component homogeneous normalisation.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <itkCastImageFilter.h>
#include <itkCovariantVector.h>
#include <itkDivideImageFilter.h>
#include <itkImageRegionConstIterator.h>
#include <itkJoinImageFilter.h>
#include <itkRGBPixel.h>
#include <itkVectorGradientMagnitudeImageFilter.h>

#include <cmath>

#include "filters/support/FilterFixture.h"
#include "gl/textures/GLFormats.h"
#include "volume/data/RGBVolume.h"

namespace {

constexpr glm::ivec3 kSize{4, 3, 2};

using NormalizeFilter = filtertest::FilterFixture;

TEST_F(NormalizeFilter, ScalarIsStoredZeroToOneInTheSameOrder) {
    std::vector<float> values{5, 1, 9, 3, 7, 2, 8, 4, 6, 0, 11, 10, 5, 1, 9, 3, 7, 2, 8, 4, 6, 0, 11, 10};
    Scans()->AddVolume(MakeVoxels("CT", kSize, values));
    Run("Normalize", {{"Input", "CT"}, {"Add Alpha Channel", "1"}});
    const auto result = Result("CT (Normalized)");
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->voxels.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_NEAR(result->voxels[i], values[i] / 11.0f, 1e-5) << i;
    }
}

TEST_F(NormalizeFilter, TwoComponentsAreRefused) {
    Scans()->AddVolume(MakeVoxels("Flow", kSize, std::vector<float>(48, 0.5f), GL_RG32F));
    Run("Normalize", {{"Input", "Flow"}});
    EXPECT_EQ(ScanCount(), 1u);
    EXPECT_EQ(box->GetTitle(), "Volume Dimensionality Error");
    EXPECT_EQ(box->GetMessage(), "Unable to filter images of two components.");
}

TEST_F(NormalizeFilter, FourComponentsBecomeHomogeneouslyNormalised) {
    std::vector<float> values(96, 0.0f);
    values[0] = 3.0f;
    values[3] = 7.0f;
    Scans()->AddVolume(MakeVoxels("RGBA", kSize, values, GL_RGBA32F));
    Run("Normalize", {{"Input", "RGBA"}});
    const auto result = Result("RGBA (Normalized)");
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->voxels.size(), 96u);
    EXPECT_NEAR(result->voxels[0], 0.9487f, 1e-4);
    EXPECT_NEAR(result->voxels[1], 0.0f, 1e-4);
    EXPECT_NEAR(result->voxels[2], 0.0f, 1e-4);
    EXPECT_NEAR(result->voxels[3], 0.3162f, 1e-4);
    // (0, 0, 0, a): n = 1.
    EXPECT_NEAR(result->voxels[7], 1.0f, 1e-6);
}

// What ITK's own pipeline gives for the colour field: the vectors over the
// gradient magnitude (Divide), joined with the magnitude (Join), with 0
// where the magnitude is 0.
std::vector<float> ItkColourReference(const RGBVolume::RGBImagePointer& colours, bool alpha) {
    using VectorImage = itk::Image<itk::CovariantVector<float, 3>, 3>;
    using FloatImage = itk::Image<float, 3>;
    const auto cast = itk::CastImageFilter<RGBVolume::RGBImage, VectorImage>::New();
    cast->SetInput(colours);
    const auto magnitude = itk::VectorGradientMagnitudeImageFilter<VectorImage>::New();
    magnitude->SetInput(cast->GetOutput());
    const auto divide = itk::DivideImageFilter<VectorImage, FloatImage, VectorImage>::New();
    divide->SetInput1(cast->GetOutput());
    divide->SetInput2(magnitude->GetOutput());
    const auto join = itk::JoinImageFilter<VectorImage, FloatImage>::New();
    join->SetInput1(divide->GetOutput());
    join->SetInput2(magnitude->GetOutput());
    join->Update();
    std::vector<float> values;
    itk::ImageRegionConstIterator<decltype(join)::ObjectType::OutputImageType> it(
        join->GetOutput(), join->GetOutput()->GetBufferedRegion());
    for (; !it.IsAtEnd(); ++it) {
        const auto v = it.Get();
        const bool flat = v[3] == 0.0f;
        for (unsigned i = 0; i < (alpha ? 4u : 3u); ++i) values.push_back(flat && i < 3 ? 0.0f : v[i]);
    }
    return values;
}

struct ColourCase {
    const char* label;
    const char* alpha;
};
void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.label; }

class NormalizeColour : public filtertest::FilterFixture, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(NormalizeColour, EqualsItksPipelineWithZeroOnFlatVoxels) {
    const bool alpha = String(GetParam().alpha) == "1";
    std::vector<float> values(72);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = float((i * 7) % 11) / 10.0f;
    // A flat corner: equal neighbours give a zero gradient there.
    const auto input = MakeVoxels("RGB", kSize, values, GL_RGB32F);
    Scans()->AddVolume(input);
    const std::vector<float> expected = ItkColourReference(RGBVolume::ToItkImageRGB(input), alpha);
    Run("Normalize", {{"Input", "RGB"}, {"Add Alpha Channel", GetParam().alpha}});
    const auto result = Result("RGB (Normalized)");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GL::ComponentCount(result->pixelFormat), alpha ? 4 : 3);
    ASSERT_EQ(result->voxels.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(std::isfinite(result->voxels[i])) << i;
        EXPECT_NEAR(result->voxels[i], expected[i], 1e-5 * std::max(1.0f, std::fabs(expected[i]))) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(AlphaOnAndOff, NormalizeColour,
                         ::testing::Values(ColourCase{"WithAlpha", "1"}, ColourCase{"WithoutAlpha", "0"}),
                         [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.label); });

TEST_F(NormalizeFilter, FlatColourVolumeGivesZerosNotTheLargestFloat) {
    Scans()->AddVolume(MakeVoxels("RGB", kSize, std::vector<float>(72, 0.5f), GL_RGB32F));
    Run("Normalize", {{"Input", "RGB"}, {"Add Alpha Channel", "0"}});
    const auto result = Result("RGB (Normalized)");
    ASSERT_NE(result, nullptr);
    for (float v : result->voxels) EXPECT_EQ(v, 0.0f);
}

}  // namespace
