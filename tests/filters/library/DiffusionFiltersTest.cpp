// "Diffusion (Isotropic and Anisotropic)" and "Downsample" through their
// callbacks: results named, sized and added, the refused counts and
// conductances with their message, a diffused GPU result, and where a
// down-sampled grid volume lands with which settings.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"

namespace {

using kerneltest::IndexOf;

// The down-sampling test below expects 8 x 8 x 12, half of this size in x and y, as fixed numbers;
// a change of the ball's size has to be followed there.
constexpr glm::ivec3 kSize = filtertest::kBallSize;

class DiffusionFilters : public filtertest::FilterFixture {
protected:
    // Settings are handed over as texts, the way the callbacks take them, so a case can pass "abc"
    // as a count. The lambda stays at 0.2 because no case here varies it.
    static ParameterMap Diffusion(const char* input, const char* method, const char* count, const char* kappa) {
        return {{"Input", input},
                {"Method", method},
                {"Number of Iterations", count},
                {"Gradient Lambda", "0.2"},
                {"Conductance Parameter", kappa}};
    }
};

TEST_F(DiffusionFilters, OffersTheFiveMethodsWithIsotropicFirst) {
    const FilterInterface* filter = FilterInterface::Find("Diffusion (Isotropic and Anisotropic)");
    ASSERT_NE(filter, nullptr);
    // Asserted rather than expected, since the lines below index up to position 4.
    ASSERT_EQ(filter->parameters.size(), 5u);
    // Parameters are looked up by position. Only this one is also checked by name; positions 2 and
    // 4 are held by their defaults alone, so a new parameter put in between shows up as a wrong
    // default.
    const FilterParameter& method = filter->parameters[1];
    EXPECT_EQ(method.name, "Method");
    EXPECT_EQ(method.defaultValue, "Isotropic");
    EXPECT_EQ(method.options,
              (std::vector<String>{"Isotropic", "Anisotropic (Exponential)", "Anisotropic (Quadratic)",
                                   "Anisotropic (Charbonnier)", "Anisotropic (Tukey Biweight Norm)"}));
    EXPECT_EQ(filter->parameters[2].defaultValue, "5");
    EXPECT_EQ(filter->parameters[4].defaultValue, "0.05");
}

TEST_F(DiffusionFilters, IsotropicResultIsSmoothedAddedAndNamedAnisotropicDiffusion) {
    const auto ct = AddBall("CT");
    // Taken after the ball is added, so the one extra scan expected below is the result itself.
    // The other tests count in the same order.
    const std::size_t before = ScanCount();
    Run("Diffusion (Isotropic and Anisotropic)", Diffusion("CT", "Isotropic", "3", "0.05"));
    const auto result = Result("CT (Anisotropic Diffusion)");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(ScanCount(), before + 1);
    EXPECT_FALSE(box->IsShown());
    const std::vector<float> values = kerneltest::ReadVolume(result, 1);
    // The ball's edge is softened: values strictly between 0 and 1 appear.
    EXPECT_GT(std::count_if(values.begin(), values.end(), [](float v) { return v > 0.05f && v < 0.95f; }), 50);
    // The result's voxels in memory must be the values on the card, without tolerance, as the one
    // is a read-back of the other.
    EXPECT_EQ(std::vector<float>(result->voxels.begin(), result->voxels.end()), values);
}

// Count and conductance texts, by case.
const std::pair<const char*, const char*> RefusedSettings[] = {{"0", "0.05"}, {"-3", "0.05"}, {"abc", "0.05"},
                                                               {"1", "0"},    {"1", "abc"},  {"1", "-0.1"}};
// One name for each entry of RefusedSettings, in the same order: the suite picks the name by the
// case's index, so a setting added there needs its name here at the same place.
const char* const RefusalNames[] = {"CountZero", "CountMinusThree", "CountNotANumber",
                                    "KappaZero", "KappaNotANumber", "KappaNegative"};

class DiffusionRefusals : public DiffusionFilters,
                          public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

// Each case spoils one setting and keeps the other valid: a bad count goes with 0.05, a bad
// conductance with a count of 1. The method has to be an anisotropic one, because a conductance of
// zero is accepted for "Isotropic", as a test below shows.
TEST_P(DiffusionRefusals, ShowTheMessageAndAddNothing) {
    AddBall("CT");
    const std::size_t before = ScanCount();
    Run("Diffusion (Isotropic and Anisotropic)",
        Diffusion("CT", "Anisotropic (Exponential)", GetParam().first, GetParam().second));
    ExpectMessage("Diffusion Calculation Error", "Unable to calculate the Diffusion of this image.");
    EXPECT_EQ(ScanCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Settings, DiffusionRefusals,
                         ::testing::ValuesIn(RefusedSettings),
                         [](const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
                             // Test names may hold letters, digits and underscores only, so texts
                             // such as "-0.1" cannot serve as names themselves.
                             return std::string(RefusalNames[info.index]);
                         });

// The counterpart of the KappaZero refusal: the same "0" runs when the method is "Isotropic".
TEST_F(DiffusionFilters, IsotropicRunsWithAConductanceOfZero) {
    AddBall("CT");
    Run("Diffusion (Isotropic and Anisotropic)", Diffusion("CT", "Isotropic", "1", "0"));
    EXPECT_FALSE(box->IsShown());
    const auto result = Result("CT (Anisotropic Diffusion)");
    ASSERT_NE(result, nullptr);
    const std::vector<float> values = kerneltest::ReadVolume(result, 1);
    // A zero conductance that found its way into a division would show up as NaN in the result,
    // which a check of the box alone would miss.
    EXPECT_TRUE(std::none_of(values.begin(), values.end(), [](float v) { return std::isnan(v); }));
}

// The working copy is filled on the card: a result whose read-back has not
// come has no voxels, and a copy of those would diffuse zeros.
TEST_F(DiffusionFilters, DiffusesAResultWhoseValuesLiveOnTheCard) {
    AddBall("CT");
    Run("Gradient", {{"Input", "CT"}, {"Method", "Central Differences"}});
    // Gradients have four channels, which diffusion refuses; the magnitude brings them down to
    // one. Each run adds its suffix to the input's name, hence the long names that follow.
    Run("Gradient Magnitude", {{"Input", "CT Gradients"}});
    const auto magnitude = Result("CT Gradients Gradient Magnitude");
    ASSERT_NE(magnitude, nullptr);
    magnitude->voxels.clear();
    Run("Diffusion (Isotropic and Anisotropic)",
        Diffusion("CT Gradients Gradient Magnitude", "Anisotropic (Exponential)", "1", "0.5"));
    const auto result = Result("CT Gradients Gradient Magnitude (Anisotropic Diffusion)");
    ASSERT_NE(result, nullptr);
    const std::vector<float> values = kerneltest::ReadVolume(result, 1);
    // Diffusion only evens out differences, so an all-zero start would stay zero. A value above
    // 0.1 proves that the run began with the magnitudes on the card.
    EXPECT_GT(*std::max_element(values.begin(), values.end()), 0.1f);
}

TEST_F(DiffusionFilters, RefusesAFourChannelInput) {
    AddBall("CT");
    Run("Gradient", {{"Input", "CT"}});
    // Counted after the gradient run, whose result is a scan too and must not be taken for one
    // added by the refused diffusion.
    const std::size_t before = ScanCount();
    Run("Diffusion (Isotropic and Anisotropic)", Diffusion("CT Gradients", "Isotropic", "1", "0.05"));
    ExpectMessage("Volume Dimensionality Error", "Unable to filter images of more than one component.");
    EXPECT_EQ(ScanCount(), before);
}

TEST_F(DiffusionFilters, DownsamplesAScanToHalfItsGridWithTwiceItsSpacing) {
    // x and y are halved while the 12 slices stay as they are, so the expected grid is 256 x 256 x
    // 12.
    const glm::ivec3 d{512, 512, 12};
    std::vector<float> values(std::size_t(d.x) * std::size_t(d.y) * std::size_t(d.z));
    // Small whole numbers keep the exact comparison below possible: four of them add up to 24 at
    // most, and a quarter of such a sum is exact in a float. As 512 leaves 1 when divided by 7,
    // each row starts one value further on, so rows differ from one another.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = float(i % 7);
    const auto scan = MakeVoxels("Scan", d, values);
    scan->spacing = {0.7, 0.8, 2.5};
    // Kept in step with the spacing set above: 512 * 0.7 = 358.4 in x and 12 * 2.5 = 30 in z.
    scan->SetPhysicalSize(glm::dvec3(d) * scan->spacing);
    Scans()->AddVolume(scan);
    ASSERT_TRUE(scan->CreateGLTextures());
    Run("Downsample", {{"Input", "Scan"}});
    const auto result = Result("Scan Downsampled");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->dimensions, glm::ivec3(256, 256, 12));
    // x and y double and z keeps its 2.5. Doubling is exact in floating point, so 2 * 0.7 is the
    // same number as 1.4 and needs no tolerance.
    EXPECT_EQ(result->spacing, glm::dvec3(1.4, 1.6, 2.5));
    const std::vector<float> out = kerneltest::ReadVolume(result, 1);
    ASSERT_EQ(out.size(), std::size_t(256 * 256 * 12));
    // The first voxel, one inside, and the last. The last averages input columns and rows 510 and
    // 511 of slice 11, so a step beyond the grid's end would show there.
    for (const glm::ivec3 p : {glm::ivec3(0, 0, 0), glm::ivec3(17, 200, 5), glm::ivec3(255, 255, 11)}) {
        // Each output voxel is the mean of a 2 x 2 block within one slice. For (0, 0, 0) the
        // inputs are at 0, 1, 512 and 513, holding 0, 1, 1 and 2; the sum is 4 and the mean 1.
        const float sum = values[IndexOf(d, 2 * p.x, 2 * p.y, p.z)] + values[IndexOf(d, 2 * p.x + 1, 2 * p.y, p.z)] +
                          values[IndexOf(d, 2 * p.x, 2 * p.y + 1, p.z)] + values[IndexOf(d, 2 * p.x + 1, 2 * p.y + 1, p.z)];
        EXPECT_EQ(out[IndexOf(result->dimensions, p.x, p.y, p.z)], sum / 4.0f) << p.x << "," << p.y << "," << p.z;
    }
}

TEST_F(DiffusionFilters, DownsampledGridVolumeLandsInTheScansWithItsTransformButNotItsThresholds) {
    std::vector<float> values(std::size_t(kSize.x * kSize.y * kSize.z));
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = float(i % 11) / 10.0f;
    const auto grid = MakeVoxels("Smudge Grid", kSize, values);
    Objects()->AddVolume(grid);
    ASSERT_TRUE(grid->CreateGLTextures());
    // Unusual limits, set so that finding either of them on the result would mean it was carried
    // over.
    grid->lowerThreshold = 0.3f;
    grid->upperThreshold = 0.4f;
    LocalPlacement moved;
    moved.translation = glm::dvec4(1.0, 2.0, 3.0, 1.0);
    grid->SetLocalPlacement(moved);
    grid->RebuildTransform();
    ASSERT_NE(grid->GetTransform(), glm::dmat4(1.0));
    grid->SetFixedMatrix(glm::scale(glm::dmat4(1.0), glm::dvec3(2.0)));
    // Counted with the source already among the objects; the same count after the run shows that
    // the result was not put beside it.
    const std::size_t gridsBefore = Objects()->GetVolumes().size();

    Run("Downsample", {{"Input", "Smudge Grid"}});
    const auto result = Result("Smudge Grid Downsampled");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Objects()->GetVolumes().size(), gridsBefore);
    EXPECT_EQ(result->dimensions, glm::ivec3(8, 8, 12));
    // The coarser grid leaves the placement alone: the transform and the fixed matrix come over
    // unchanged, whereas the thresholds checked below do not.
    EXPECT_EQ(result->GetTransform(), grid->GetTransform());
    EXPECT_EQ(result->GetFixedMatrix(), grid->GetFixedMatrix());
    EXPECT_NE(result->lowerThreshold.load(), 0.3f);
    EXPECT_NE(result->upperThreshold.load(), 0.4f);
}

TEST_F(DiffusionFilters, DownsampleRefusesColourInputs) {
    // Four floats per voxel, to fit the GL_RGBA32F format given below.
    std::vector<float> values(std::size_t(kSize.x * kSize.y * kSize.z) * 4, 0.5f);
    const auto colour = MakeVoxels("Colour", kSize, values, GL_RGBA32F);
    Scans()->AddVolume(colour);
    ASSERT_TRUE(colour->CreateGLTextures());
    const std::size_t before = ScanCount();
    Run("Downsample", {{"Input", "Colour"}});
    ExpectMessage("Volume Dimensionality Error", "Unable to filter images of more than one component.");
    EXPECT_EQ(ScanCount(), before);
}

// An unknown name is no error to the user: neither a message nor a result. An input that exists
// but has the wrong number of components does bring up the box, as the tests above show.
TEST_F(DiffusionFilters, MissingInputEndsQuietly) {
    const std::size_t before = ScanCount();
    Run("Diffusion (Isotropic and Anisotropic)", Diffusion("Nothing", "Isotropic", "1", "0.05"));
    Run("Downsample", {{"Input", "Nothing"}});
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(ScanCount(), before);
}

}  // namespace
