// The smoothing and edge filters ("Binomial Blur", "Gaussian Blur
// (Discrete)", "Gaussian Blur (Recursive Smoothing)", "Gradient Diffusion
// (Anisotropic)", "Gradient Magnitude (Laplacian)"): result names, results
// against the same ITK filters run here, checks that need no ITK (constant
// volumes, impulse sums, the variance), colour volumes, refused component
// counts and settings, and iteration counts below 0.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <itkBinomialBlurImageFilter.h>
#include <itkCastImageFilter.h>
#include <itkCovariantVector.h>
#include <itkDiscreteGaussianImageFilter.h>
#include <itkGradientAnisotropicDiffusionImageFilter.h>
#include <itkImageRegionConstIterator.h>
#include <itkLaplacianImageFilter.h>
#include <itkRGBAPixel.h>
#include <itkRGBPixel.h>
#include <itkSmoothingRecursiveGaussianImageFilter.h>
#include <itkVectorGradientAnisotropicDiffusionImageFilter.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <ostream>

#include "filters/support/FilterFixture.h"
#include "gl/textures/GLFormats.h"
#include "volume/data/RGBVolume.h"
#include "volume/data/SeriesVolume.h"

namespace {

// The three sides differ, so a result with two axes swapped cannot match by accident. ITK's
// recursive Gaussian refuses an image with fewer than four voxels along an axis, so 4 is the least
// that z can be here.
constexpr glm::ivec3 kSize{6, 5, 4};
// Written out by hand as 120, so it has to change together with kSize.
constexpr int kCount = 6 * 5 * 4;

using FloatImage = BasicVolumeTexture::ItkImage;

// Values 0 to 1 in a pattern with edges in every direction.
std::vector<float> Pattern(int count, int components = 1) {
    // As 7 and 11 share no factor, each run of 11 values holds every tenth from 0 to 1 once: 0,
    // 0.7, 0.3, 1.0, 0.6 and so on. With several components the index runs through them inside a
    // voxel, so the first RGB voxel is (0, 0.7, 0.3) and the channels differ. The full range from
    // 0 to 1 matters too: by the rule in BeforeRescale such a volume is stored without a rescale,
    // so tests can compare a result directly with this pattern.
    std::vector<float> values(static_cast<std::size_t>(count * components));
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = float((i * 7) % 11) / 10.0f;
    return values;
}

// Copies the whole buffer. For a colour volume the components of a voxel stand next to each other,
// which is the order ColourReference produces.
std::vector<float> VoxelsOf(const BasicVolumeTexture& volume) { return {volume.voxels.begin(), volume.voxels.end()}; }

// The voxels before the conversion's rescale: the stored fractions of the
// recorded range when the conversion rescaled them.
std::vector<float> BeforeRescale(const BasicVolumeTexture& volume) {
    const double lo = volume.dataMinimum;
    const double hi = volume.dataMaximum;
    std::vector<float> values = VoxelsOf(volume);
    // This condition repeats the conversion's own rule and must stay in step with it: values are
    // rescaled when they leave 0 to 1 or span less than 0.5. With a recorded range of -2 to 6, a
    // stored 0.25 comes back as 0.25 * 8 - 2 = 0. A range of 0.1 to 0.9 spans 0.8, so its voxels
    // are returned as they are.
    if (lo < 0.0 || hi > 1.0 || hi - lo < 0.5)
        for (float& v : values) v = float(double(v) * (hi - lo) + lo);
    return values;
}

// The ITK filter run here on the input's own image, its output put through
// the same conversion as a result.
template <template <class, class> class Filter, class Configure>
std::vector<float> ScalarReference(const BasicVolumeTexture::Pointer& input, Configure configure) {
    // The filter comes in as a template, so a caller names only the ITK class and both its image
    // types are fixed to FloatImage here.
    const auto filter = Filter<FloatImage, FloatImage>::New();
    filter->SetInput(BasicVolumeTexture::ToItkImage(input));
    // The settings have to be in place before Update, which is what runs the filter.
    configure(*filter);
    filter->Update();
    // Taking the output through FromFloatImage gives the reference the same rescale as the result,
    // so the two can be compared voxel by voxel without BeforeRescale.
    SeriesVolume reference("Imported Volume Objects");
    // An EXPECT, because googletest's ASSERT macros return without a value and so do not compile
    // in a function that returns a vector.
    EXPECT_TRUE(reference.FromFloatImage("Reference of the test", filter->GetOutput(), true));
    return VoxelsOf(reference);
}

using Reference = std::function<std::vector<float>(const BasicVolumeTexture::Pointer&)>;

// The size check is fatal, so the loop cannot read past the shorter vector. It ends only this
// helper, though: the calling test goes on, marked as failed. The index is printed to show which
// value differs.
void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

using SmoothingFilter = filtertest::FilterFixture;

// ---- names

struct NameCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within its table.
    const char* label;
    const char* filter;
    // Holds no "Input"; each test adds the name of the volume it made.
    ParameterMap parameters;
    // The full name of the result. Tables whose tests do not look at names leave it empty.
    const char* expected;
};
// googletest finds this overload through the namespace of the type and prints the label in a
// failure; without it the struct would be shown as raw bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

// A class of its own for each suite keeps the tables apart, as several of them share the parameter
// type NameCase.
class SmoothingNames : public filtertest::FilterFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SmoothingNames, ResultIsNamedAfterInputFilterAndValues) {
    Scans()->AddVolume(MakeVoxels("CT", kSize, Pattern(kCount)));
    // A copy, since GetParam returns a constant reference and the input has to be added.
    ParameterMap parameters = GetParam().parameters;
    parameters["Input"] = "CT";
    Run(GetParam().filter, parameters);
    // The input and one result.
    EXPECT_EQ(ScanCount(), 2u);
    // A run that succeeds leaves its result selected, so the test gets hold of it without using
    // the name that it is about to check.
    const auto result = Scans()->GetSelected().lock();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->name, GetParam().expected);
}

// The brackets show the value as the filter read it, not as it was typed: "abc" becomes 0 and
// "2.5" becomes 2. The discrete blur shows its kernel error and not its variance, the diffusion
// only its iterations, and the Laplacian nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, SmoothingNames,
    ::testing::Values(
        NameCase{"BinomialDefault", "Binomial Blur", {{"Number of Iterations", "2"}}, "CT (Binomial Blur [2])"},
        NameCase{"BinomialUnparsable", "Binomial Blur", {{"Number of Iterations", "abc"}}, "CT (Binomial Blur [0])"},
        NameCase{"DiscreteDefault",
                 "Gaussian Blur (Discrete)",
                 {{"Variance", "0.020000"}, {"Maximum Kernel Error", "0.010000"}, {"Use Physical Space", "1"}},
                 "CT (Gaussian, Discrete [0.010000])"},
        NameCase{"RecursiveDefault",
                 "Gaussian Blur (Recursive Smoothing)",
                 {{"Smoothing Sigma", "1"}},
                 "CT (Gaussian, Recursive Smoothing [1])"},
        NameCase{"RecursiveThree",
                 "Gaussian Blur (Recursive Smoothing)",
                 {{"Smoothing Sigma", "3"}},
                 "CT (Gaussian, Recursive Smoothing [3])"},
        NameCase{"RecursiveReadsWholeNumbers",
                 "Gaussian Blur (Recursive Smoothing)",
                 {{"Smoothing Sigma", "2.5"}},
                 "CT (Gaussian, Recursive Smoothing [2])"},
        NameCase{"DiffusionDefault",
                 "Gradient Diffusion (Anisotropic)",
                 {{"Number of Iterations", "5"}, {"Conductance", "1"}, {"Time Step", "0.125"}},
                 "CT (Gradient Diffusion, Anisotropic [5])"},
        NameCase{"LaplacianHasNoValues",
                 "Gradient Magnitude (Laplacian)",
                 {{"Use Physical Space", "1"}},
                 "CT (Gradient Magnitude, Laplacian)"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// ---- results against ITK

struct ItkCase {
    const char* label;
    const char* filter;
    // The settings as text, as the filter receives them. The reference repeats them as numbers, so
    // a change to one needs the same change in the other.
    ParameterMap parameters;
    glm::dvec3 spacing;
    // Takes the input volume and returns the voxels that the result should have.
    Reference reference;
};
void PrintTo(const ItkCase& c, std::ostream* out) { *out << c.label; }

const glm::dvec3 kCubic{1.0, 1.0, 1.0};
// Voxels four times as long in z as in x and y, so a width in physical units and one in voxels
// give different results. Both numbers are exact in binary, which lets a test compare the spacing
// with ==.
const glm::dvec3 kSlab{0.5, 0.5, 2.0};

class SpacedFixture : public filtertest::FilterFixture {
protected:
    // The pattern over the same voxels with the given spacing.
    static BasicVolumeTexture::Pointer MakeSpaced(const char* name, glm::dvec3 spacing) {
        auto volume = MakeVoxels(name, kSize, Pattern(kCount));
        volume->spacing = spacing;
        // The physical size is set along with the spacing so that the two agree: for kSlab it is 6
        // * 0.5, 5 * 0.5 and 4 * 2, or 3 by 2.5 by 8.
        volume->SetPhysicalSize(glm::dvec3(kSize) * spacing);
        return volume;
    }
};

class SmoothingAgainstItk : public SpacedFixture, public ::testing::WithParamInterface<ItkCase> {};

TEST_P(SmoothingAgainstItk, ResultEqualsTheSameItkFilterThroughTheSameConversion) {
    const ItkCase& c = GetParam();
    const auto input = MakeSpaced("CT", c.spacing);
    Scans()->AddVolume(input);
    // Worked out before the run, so a filter that changed its input by mistake could not change
    // the expected values with it.
    const std::vector<float> expected = c.reference(input);
    ParameterMap parameters = c.parameters;
    parameters["Input"] = "CT";
    Run(c.filter, parameters);
    ASSERT_EQ(ScanCount(), 2u);
    const auto result = Scans()->GetSelected().lock();
    ASSERT_NE(result, nullptr);
    // The selection has to be a new volume; otherwise the comparison would look at the input
    // itself.
    ASSERT_NE(result, input);
    ExpectNear(VoxelsOf(*result), expected, 1e-6f);
}

// Each reference sets up the ITK filter by hand with the numbers from its parameter texts. The
// slab spacing is used where the filter's width or derivative depends on the spacing.
INSTANTIATE_TEST_SUITE_P(
    Table, SmoothingAgainstItk,
    ::testing::Values(
        ItkCase{"BinomialTwice", "Binomial Blur", {{"Number of Iterations", "2"}}, kCubic,
                [](const BasicVolumeTexture::Pointer& input) {
                    return ScalarReference<itk::BinomialBlurImageFilter>(input,
                                                                         [](auto& f) { f.SetRepetitions(2); });
                }},
        ItkCase{"DiscretePhysical",
                "Gaussian Blur (Discrete)",
                {{"Variance", "0.020000"}, {"Maximum Kernel Error", "0.010000"}, {"Use Physical Space", "1"}},
                kSlab,
                [](const BasicVolumeTexture::Pointer& input) {
                    return ScalarReference<itk::DiscreteGaussianImageFilter>(input, [](auto& f) {
                        f.SetUseImageSpacing(true);
                        // The number is a float widened to double. 0.01f and 0.01 are different
                        // doubles, so writing the plain literal would give ITK a slightly
                        // different setting.
                        f.SetMaximumError(double(0.01f));
                        // The fraction 0.02 stands for a variance of 2. In physical units on the
                        // slab this is 2 / 0.25 = 8 voxels squared along x and y, but 2 / 4 = 0.5
                        // along z.
                        f.SetVariance(double(0.02f) * 100.0);
                    });
                }},
        ItkCase{"DiscreteInVoxels",
                "Gaussian Blur (Discrete)",
                {{"Variance", "0.020000"}, {"Maximum Kernel Error", "0.010000"}, {"Use Physical Space", "0"}},
                kSlab,
                [](const BasicVolumeTexture::Pointer& input) {
                    return ScalarReference<itk::DiscreteGaussianImageFilter>(input, [](auto& f) {
                        // Without the image spacing the variance of 2 counts in voxels squared,
                        // the same along all three axes.
                        f.SetUseImageSpacing(false);
                        f.SetMaximumError(double(0.01f));
                        f.SetVariance(double(0.02f) * 100.0);
                    });
                }},
        ItkCase{"RecursiveSigmaOne", "Gaussian Blur (Recursive Smoothing)", {{"Smoothing Sigma", "1"}}, kSlab,
                [](const BasicVolumeTexture::Pointer& input) {
                    // ITK measures this sigma in physical units, so on the slab 1 means two voxels
                    // along x and y and half a voxel along z.
                    return ScalarReference<itk::SmoothingRecursiveGaussianImageFilter>(
                        input, [](auto& f) { f.SetSigma(1.0); });
                }},
        ItkCase{"DiffusionDefaults",
                "Gradient Diffusion (Anisotropic)",
                {{"Number of Iterations", "5"}, {"Conductance", "1"}, {"Time Step", "0.125"}},
                kCubic,
                [](const BasicVolumeTexture::Pointer& input) {
                    return ScalarReference<itk::GradientAnisotropicDiffusionImageFilter>(input, [](auto& f) {
                        f.SetTimeStep(0.125);
                        f.SetConductanceParameter(1.0);
                        f.SetNumberOfIterations(5);
                    });
                }},
        ItkCase{"LaplacianPhysical", "Gradient Magnitude (Laplacian)", {{"Use Physical Space", "1"}}, kSlab,
                [](const BasicVolumeTexture::Pointer& input) {
                    // Second derivatives are divided by the spacing squared, so on the slab the x
                    // and y terms count four times and the z term a quarter.
                    return ScalarReference<itk::LaplacianImageFilter>(input,
                                                                      [](auto& f) { f.SetUseImageSpacing(true); });
                }},
        ItkCase{"LaplacianInVoxels", "Gradient Magnitude (Laplacian)", {{"Use Physical Space", "0"}}, kSlab,
                [](const BasicVolumeTexture::Pointer& input) {
                    // ITK's filter measures in the image spacing whatever
                    // its flag: in voxels means unit spacing.
                    const auto image = BasicVolumeTexture::ToItkImage(input);
                    image->SetSpacing(1.0);
                    // Written out in full because ScalarReference makes the image itself and
                    // leaves no point at which its spacing could be changed before the run.
                    const auto f = itk::LaplacianImageFilter<FloatImage, FloatImage>::New();
                    f->SetInput(image);
                    f->Update();
                    SeriesVolume reference("Imported Volume Objects");
                    EXPECT_TRUE(reference.FromFloatImage("Reference of the test", f->GetOutput(), true));
                    return VoxelsOf(reference);
                }}),
    [](const ::testing::TestParamInfo<ItkCase>& info) { return std::string(info.param.label); });

// ---- "Use Physical Space"

class PhysicalSpace : public SpacedFixture, public ::testing::WithParamInterface<NameCase> {};

// Runs the filter twice on one input, changing only the flag, and asks for a visible difference.
// On cubic voxels of size 1 both runs would agree and the test would show nothing.
TEST_P(PhysicalSpace, OnAndOffDifferOnAnisotropicSpacing) {
    Scans()->AddVolume(MakeSpaced("CT", kSlab));
    std::vector<std::vector<float>> results;
    for (const char* on : {"1", "0"}) {
        ParameterMap parameters = GetParam().parameters;
        parameters["Input"] = "CT";
        parameters["Use Physical Space"] = on;
        Run(GetParam().filter, parameters);
        // Taken from the selection and not by name, as the flag does not appear in the names and
        // both results may carry the same one.
        const auto result = Scans()->GetSelected().lock();
        ASSERT_NE(result, nullptr);
        // Switching to voxels must affect only the calculation: the result keeps the input's
        // spacing either way.
        EXPECT_EQ(result->spacing, kSlab) << on;
        // Compared in the filter's own values, because the rescale could hide a difference that is
        // only one of scale.
        results.push_back(BeforeRescale(*result));
    }
    // The input and two results.
    ASSERT_EQ(ScanCount(), 3u);
    ASSERT_EQ(results[0].size(), results[1].size());
    float largest = 0.0f;
    for (std::size_t i = 0; i < results[0].size(); ++i)
        largest = std::max(largest, std::fabs(results[0][i] - results[1][i]));
    // The largest difference is enough, since single voxels may well agree in both runs.
    EXPECT_GT(largest, 0.01f);
}

// "Use Physical Space" is missing here on purpose, as the test sets it for each run.
INSTANTIATE_TEST_SUITE_P(
    BothFilters, PhysicalSpace,
    ::testing::Values(NameCase{"Discrete",
                               "Gaussian Blur (Discrete)",
                               {{"Variance", "0.020000"}, {"Maximum Kernel Error", "0.010000"}},
                               ""},
                      NameCase{"Laplacian", "Gradient Magnitude (Laplacian)", {}, ""}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// ---- checks that need no ITK

constexpr glm::ivec3 kCube{15, 15, 15};
constexpr int kCubeCount = 15 * 15 * 15;
// The index is x + 15 * (y + 15 * z) with all three at 7, which gives 1687, the middle of 3375
// voxels. Seven voxels on every side leave the blurs room, so that hardly anything reaches the
// border.
constexpr std::size_t kCentre = 7 + 15 * (7 + 15 * 7);

class Blurs : public filtertest::FilterFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(Blurs, KeepAConstantVolumeConstant) {
    Scans()->AddVolume(MakeVoxels("Flat", kCube, std::vector<float>(kCubeCount, 0.5f)));
    ParameterMap parameters = GetParam().parameters;
    parameters["Input"] = "Flat";
    Run(GetParam().filter, parameters);
    ASSERT_EQ(ScanCount(), 2u);
    const auto result = Scans()->GetSelected().lock();
    ASSERT_NE(result, nullptr);
    // The recorded range is the output's own, before any rescale.
    EXPECT_NEAR(result->dataMinimum, 0.5, 1e-4);
    // With the minimum and the maximum both this close to 0.5, every output voxel is too, so none
    // has to be read.
    EXPECT_NEAR(result->dataMaximum, 0.5, 1e-4);
}

// A blur spreads a value with weights that add up to 1, so a single voxel of 1 must still sum to 1
// afterwards.
TEST_P(Blurs, KeepTheSumOfAUnitImpulse) {
    std::vector<float> impulse(kCubeCount, 0.0f);
    impulse[kCentre] = 1.0f;
    Scans()->AddVolume(MakeVoxels("Dot", kCube, impulse));
    ParameterMap parameters = GetParam().parameters;
    parameters["Input"] = "Dot";
    Run(GetParam().filter, parameters);
    ASSERT_EQ(ScanCount(), 2u);
    const auto result = Scans()->GetSelected().lock();
    ASSERT_NE(result, nullptr);
    // The blurred peak is low, so its range is narrower than 0.5 and the conversion stretches it.
    // The sum holds only for the values before that.
    const std::vector<float> values = BeforeRescale(*result);
    // The start value 0.0 makes accumulate add in double; with 0.0f the sum of 3375 values would
    // be rounded to float at each step.
    EXPECT_NEAR(std::accumulate(values.begin(), values.end(), 0.0), 1.0, 1e-3);
    // It did spread.
    EXPECT_LT(values[kCentre], 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    FourBlurs, Blurs,
    ::testing::Values(
        NameCase{"Binomial", "Binomial Blur", {{"Number of Iterations", "2"}}, ""},
        NameCase{"Discrete",
                 "Gaussian Blur (Discrete)",
                 {{"Variance", "0.020000"}, {"Maximum Kernel Error", "0.010000"}, {"Use Physical Space", "1"}},
                 ""},
        NameCase{"Recursive", "Gaussian Blur (Recursive Smoothing)", {{"Smoothing Sigma", "1"}}, ""},
        // The impulse is an edge the diffusion keeps at conductance 1; a
        // large conductance lets it flow.
        NameCase{"Diffusion",
                 "Gradient Diffusion (Anisotropic)",
                 {{"Number of Iterations", "5"}, {"Conductance", "100"}, {"Time Step", "0.0625"}},
                 ""}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// The impulse response's second moment along x, in voxels squared.
double SecondMomentAlongX(const std::vector<float>& values, glm::ivec3 size, int centre) {
    double weight = 0.0, moment = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // x runs fastest in the buffer, so the remainder by the row length is the x position
        // whatever y and z are. This holds for one component per voxel only.
        const int x = int(i % std::size_t(size.x));
        weight += values[i];
        moment += double(values[i]) * double(x - centre) * double(x - centre);
    }
    // Dividing by the total weight makes the outcome independent of the overall scale. The values
    // 1, 2, 1 around the centre give 2 / 4 = 0.5. An offset would not cancel out, so callers undo
    // the rescale first.
    return moment / weight;
}

TEST_F(SmoothingFilter, DiscreteVarianceIsTheSliderFractionTimesAHundred) {
    // Larger than kCube because of the second fraction: a variance of 8 is a sigma of about 2.8,
    // which leaves over four sigma on each side here but only 2.5 in a cube of 15.
    constexpr glm::ivec3 size{25, 25, 25};
    std::vector<float> impulse(std::size_t(25 * 25 * 25), 0.0f);
    impulse[std::size_t(12 + 25 * (12 + 25 * 12))] = 1.0f;
    Scans()->AddVolume(MakeVoxels("Dot", size, impulse));
    std::vector<double> moments;
    // Two fractions, so that the factor is shown to hold along the slider and not just at one
    // setting.
    for (const char* fraction : {"0.020000", "0.080000"}) {
        Run("Gaussian Blur (Discrete)",
            {{"Input", "Dot"},
             {"Variance", fraction},
             {"Maximum Kernel Error", "0.010000"},
             {"Use Physical Space", "1"}});
        const auto result = Scans()->GetSelected().lock();
        ASSERT_NE(result, nullptr);
        moments.push_back(SecondMomentAlongX(BeforeRescale(*result), size, 12));
    }
    // 0.02 * 100 and 0.08 * 100, each with a tenth of leeway, since the kernel is sampled at whole
    // voxels and cut off at the allowed error.
    EXPECT_NEAR(moments[0], 2.0, 0.2);
    EXPECT_NEAR(moments[1], 8.0, 0.8);
}

TEST_F(SmoothingFilter, DiscreteVarianceZeroLeavesTheInput) {
    Scans()->AddVolume(MakeVoxels("CT", kSize, Pattern(kCount)));
    Run("Gaussian Blur (Discrete)",
        {{"Input", "CT"}, {"Variance", "0.000000"}, {"Maximum Kernel Error", "0.010000"}, {"Use Physical Space", "1"}});
    const auto result = Result("CT (Gaussian, Discrete [0.010000])");
    ASSERT_NE(result, nullptr);
    // Compared without BeforeRescale, as the pattern spans 0 to 1 and is stored unchanged.
    ExpectNear(VoxelsOf(*result), Pattern(kCount), 1e-6f);
}

// ---- colour volumes

template <unsigned N>
struct VectorOf;
// VectorOf maps a component count to its ITK image type and converter. The general template has no
// body, so ColourReference compiles for 3 and 4 components only.
template <>
struct VectorOf<3> {
    using Colour = RGBVolume::RGBImage;
    static RGBVolume::RGBImagePointer From(const BasicVolumeTexture::Pointer& v) { return RGBVolume::ToItkImageRGB(v); }
};
template <>
struct VectorOf<4> {
    using Colour = RGBVolume::RGBAImage;
    static RGBVolume::RGBAImagePointer From(const BasicVolumeTexture::Pointer& v) {
        return RGBVolume::ToItkImageRGBA(v);
    }
};

// ITK's vector filter between the two casts, run here; the components in
// buffer order.
template <unsigned N, template <class, class> class Filter, class Configure>
std::vector<float> ColourReference(const BasicVolumeTexture::Pointer& input, Configure configure) {
    using Colour = typename VectorOf<N>::Colour;
    using Vector = itk::Image<itk::CovariantVector<float, N>, 3>;
    // The filters calculate with whole pixels as vectors, so the colour pixels are cast to
    // covariant vectors of the same length first.
    const auto toVector = itk::CastImageFilter<Colour, Vector>::New();
    toVector->SetInput(VectorOf<N>::From(input));
    toVector->Update();
    const auto filter = Filter<Vector, Vector>::New();
    filter->SetInput(toVector->GetOutput());
    configure(*filter);
    filter->Update();
    std::vector<float> values;
    // The iterator visits the region with x fastest, then y, then z, which is the order of a
    // volume's voxels.
    itk::ImageRegionConstIterator<Vector> it(filter->GetOutput(), filter->GetOutput()->GetBufferedRegion());
    for (; !it.IsAtEnd(); ++it)
        for (unsigned i = 0; i < N; ++i) values.push_back(it.Get()[i]);
    // The raw filter output, without the conversion that ScalarReference applies. A colour result
    // must therefore be stored without any rescale to match it.
    return values;
}

struct ColourCase {
    const char* label;
    const char* filter;
    // 3 or 4, and the same number as the reference's template argument. The test takes any value
    // other than 3 as RGBA.
    int components;
    ParameterMap parameters;
    Reference reference;
};
void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.label; }

class ColourSmoothing : public filtertest::FilterFixture, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourSmoothing, KeepsTheComponentCountAndEqualsItksVectorFilter) {
    const ColourCase& c = GetParam();
    // The format has to fit the number of floats: 360 for RGB and 480 for RGBA.
    const auto input =
        MakeVoxels("Colour", kSize, Pattern(kCount, c.components), c.components == 3 ? GL_RGB32F : GL_RGBA32F);
    Scans()->AddVolume(input);
    const std::vector<float> expected = c.reference(input);
    ParameterMap parameters = c.parameters;
    parameters["Input"] = "Colour";
    Run(c.filter, parameters);
    ASSERT_EQ(ScanCount(), 2u);
    const auto result = Scans()->GetSelected().lock();
    ASSERT_NE(result, nullptr);
    // The result must be a colour volume by type as well, not just a volume with the right number
    // of floats.
    ASSERT_NE(std::dynamic_pointer_cast<RGBVolume>(result), nullptr);
    EXPECT_EQ(GL::ComponentCount(result->pixelFormat), c.components);
    ExpectNear(VoxelsOf(*result), expected, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColourSmoothing,
    ::testing::Values(
        ColourCase{"RecursiveRGB", "Gaussian Blur (Recursive Smoothing)", 3, {{"Smoothing Sigma", "1"}},
                   [](const BasicVolumeTexture::Pointer& input) {
                       return ColourReference<3, itk::SmoothingRecursiveGaussianImageFilter>(
                           input, [](auto& f) { f.SetSigma(1.0); });
                   }},
        ColourCase{"RecursiveRGBA", "Gaussian Blur (Recursive Smoothing)", 4, {{"Smoothing Sigma", "1"}},
                   [](const BasicVolumeTexture::Pointer& input) {
                       return ColourReference<4, itk::SmoothingRecursiveGaussianImageFilter>(
                           input, [](auto& f) { f.SetSigma(1.0); });
                   }},
        ColourCase{"DiffusionRGB",
                   "Gradient Diffusion (Anisotropic)",
                   3,
                   {{"Number of Iterations", "5"}, {"Conductance", "1"}, {"Time Step", "0.0625"}},
                   [](const BasicVolumeTexture::Pointer& input) {
                       return ColourReference<3, itk::VectorGradientAnisotropicDiffusionImageFilter>(
                           input, [](auto& f) {
                               // At unit spacing ITK's limit for a stable step in three dimensions
                               // is 1 / 2^4 = 0.0625, so this step lies exactly on it.
                               f.SetTimeStep(0.0625);
                               f.SetConductanceParameter(1.0);
                               f.SetNumberOfIterations(5);
                           });
                   }},
        ColourCase{"DiffusionRGBA",
                   "Gradient Diffusion (Anisotropic)",
                   4,
                   {{"Number of Iterations", "5"}, {"Conductance", "1"}, {"Time Step", "0.0625"}},
                   [](const BasicVolumeTexture::Pointer& input) {
                       return ColourReference<4, itk::VectorGradientAnisotropicDiffusionImageFilter>(
                           input, [](auto& f) {
                               f.SetTimeStep(0.0625);
                               f.SetConductanceParameter(1.0);
                               f.SetNumberOfIterations(5);
                           });
                   }}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.label); });

// ---- refused component counts

struct MessageCase {
    const char* label;
    const char* filter;
    ParameterMap parameters;
    // TwoComponents compares this with the whole message, while RefusedSettings only looks for it
    // inside the message.
    const char* message;
};
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.label; }

class TwoComponents : public filtertest::FilterFixture, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(TwoComponents, ShowTheFiltersOwnTextAndAddNothing) {
    // Two floats per voxel, 240 in all, to go with GL_RG32F.
    Scans()->AddVolume(MakeVoxels("Flow", kSize, Pattern(kCount, 2), GL_RG32F));
    ParameterMap parameters = GetParam().parameters;
    parameters["Input"] = "Flow";
    Run(GetParam().filter, parameters);
    // Only the input is there. The check is not fatal, so the title and the message are still
    // compared if it fails.
    EXPECT_EQ(ScanCount(), 1u);
    EXPECT_EQ(box->GetTitle(), "Volume Dimensionality Error");
    EXPECT_EQ(box->GetMessage(), GetParam().message);
}

// The texts differ slightly from filter to filter and are matched exactly. The recursive blur and
// the diffusion name two components because they do accept three and four; the others take only
// one.
INSTANTIATE_TEST_SUITE_P(
    FiveFilters, TwoComponents,
    ::testing::Values(
        MessageCase{"Binomial", "Binomial Blur", {{"Number of Iterations", "2"}},
                    "Unable to filter images of more than one component."},
        MessageCase{"Discrete",
                    "Gaussian Blur (Discrete)",
                    {{"Variance", "0.020000"}, {"Maximum Kernel Error", "0.010000"}},
                    "Unable to filter images of more than one component."},
        MessageCase{"Recursive", "Gaussian Blur (Recursive Smoothing)", {{"Smoothing Sigma", "1"}},
                    "Unable to filter image of two components."},
        MessageCase{"Diffusion", "Gradient Diffusion (Anisotropic)", {{"Number of Iterations", "5"}},
                    "Unable to filter image of two components."},
        MessageCase{"Laplacian", "Gradient Magnitude (Laplacian)", {{"Use Physical Space", "1"}},
                    "Unable to filter image of more than one component."}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.label); });

// Three components get the same refusal from the binomial blur as two, unlike in the filters of
// the ColourSmoothing table.
TEST_F(SmoothingFilter, ColourGivenToAScalarOnlyFilterIsRefused) {
    Scans()->AddVolume(MakeVoxels("RGB", kSize, Pattern(kCount, 3), GL_RGB32F));
    Run("Binomial Blur", {{"Input", "RGB"}, {"Number of Iterations", "2"}});
    EXPECT_EQ(ScanCount(), 1u);
    EXPECT_EQ(box->GetMessage(), "Unable to filter images of more than one component.");
}

// ---- refused settings

class RefusedSettings : public filtertest::FilterFixture, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(RefusedSettings, ShowItksReasonAddNothingAndTheNextRunWorks) {
    Scans()->AddVolume(MakeVoxels("CT", kSize, Pattern(kCount)));
    ParameterMap parameters = GetParam().parameters;
    parameters["Input"] = "CT";
    Run(GetParam().filter, parameters);
    EXPECT_EQ(ScanCount(), 1u);
    EXPECT_EQ(box->GetTitle(), "Filter Error");
    // Searched for and not compared whole, so that any text around ITK's reason does not matter.
    // The full message is printed if the reason is missing.
    EXPECT_NE(box->GetMessage().find(GetParam().message), std::string::npos) << box->GetMessage();
    const FilterInterface* filter = FilterInterface::Find(GetParam().filter);
    ASSERT_NE(filter, nullptr);
    // The loop below skips sliders, so the two slider values are given here. They are set for
    // every filter in the table, even one that has no such parameter.
    ParameterMap defaults{{"Input", "CT"}, {"Variance", "0.020000"}, {"Maximum Kernel Error", "0.010000"}};
    for (const FilterParameter& parameter : filter->parameters)
        if (parameter.type != FilterParameter::Slider && parameter.name != "Input")
            defaults[parameter.name] = parameter.defaultValue;
    // The same filter on the same input with settings it accepts: a refused run must not leave
    // anything behind that stops the next one.
    Run(GetParam().filter, defaults);
    // The input and the result of the second run, as the refused one added nothing.
    EXPECT_EQ(ScanCount(), 2u);
}

// "0.5" is read as a whole number and becomes 0, which ITK refuses as a sigma. For the kernel
// error both ends of the range are refused, although the brackets in ITK's text seem to include
// them.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedSettings,
    ::testing::Values(MessageCase{"SigmaReadAsZero",
                                  "Gaussian Blur (Recursive Smoothing)",
                                  {{"Smoothing Sigma", "0.5"}},
                                  "Sigma must be greater than zero."},
                      MessageCase{"KernelErrorZero",
                                  "Gaussian Blur (Discrete)",
                                  {{"Variance", "0.020000"}, {"Maximum Kernel Error", "0.000000"}},
                                  "Maximum Error Must be in the range [ 0.0 , 1.0 ]"},
                      MessageCase{"KernelErrorOne",
                                  "Gaussian Blur (Discrete)",
                                  {{"Variance", "0.020000"}, {"Maximum Kernel Error", "1.000000"}},
                                  "Maximum Error Must be in the range [ 0.0 , 1.0 ]"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.label); });

// ---- iteration counts below 0

class NegativeIterations : public filtertest::FilterFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NegativeIterations, RunAsZeroAndAreNamedSo) {
    Scans()->AddVolume(MakeVoxels("CT", kSize, Pattern(kCount)));
    ParameterMap parameters = GetParam().parameters;
    parameters["Input"] = "CT";
    // Set here for both filters, which is why the table leaves the iterations out.
    parameters["Number of Iterations"] = "-1";
    Run(GetParam().filter, parameters);
    ASSERT_EQ(ScanCount(), 2u);
    // Looked up by the expected name, so this also checks that the name shows 0 and not -1.
    const auto result = Result(GetParam().expected);
    ASSERT_NE(result, nullptr);
    // No iteration: the input's values.
    ExpectNear(VoxelsOf(*result), Pattern(kCount), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    BothFilters, NegativeIterations,
    ::testing::Values(NameCase{"Binomial", "Binomial Blur", {}, "CT (Binomial Blur [0])"},
                      NameCase{"Diffusion",
                               "Gradient Diffusion (Anisotropic)",
                               {{"Conductance", "1"}, {"Time Step", "0.0625"}},
                               "CT (Gradient Diffusion, Anisotropic [0])"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

}  // namespace
