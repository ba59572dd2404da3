// The diffusion passes against a CPU oracle of every edge-stopping function,
// the spacing weights, the passes a count keeps, the method tables and the
// settings the operation refuses.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "filters/kernels/Diffusion.h"
#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"

namespace {

using kerneltest::IndexOf;

// F(d, 1 / kappa) as the kernel's functions define it; NoOp weighs by ik.
float Weight(DiffusionMethod method, float d, float kappa) {
    // Isotropic and TukeyBiweight do not use this reciprocal, which is why they alone still give a
    // finite weight when kappa is 0.
    const float ik = 1.0f / kappa;
    switch (method) {
        case DiffusionMethod::Isotropic: return 1.0f;
        case DiffusionMethod::Exponential: return std::exp(-d * d * ik * ik);
        case DiffusionMethod::Quadratic: return 1.0f / (1.0f + d * d * ik * ik);
        case DiffusionMethod::Charbonnier: return 1.0f / std::sqrt(1.0f + d * d * ik * ik);
        case DiffusionMethod::TukeyBiweight: {
            const float s = kappa * std::sqrt(2.0f);
            // The cut-off has to come first: beyond s the squared term below would grow again
            // instead of staying at zero. With kappa 0, s is 0 too, and this return also avoids
            // the division by it. For kappa 0.3, s is about 0.424.
            if (std::abs(d) >= s) return 0.0f;
            const float r = d / s;
            return 0.5f * (1.0f - r * r) * (1.0f - r * r);
        }
        // The two branches meet at |d| = kappa, where both give 1 / kappa. Beyond it, weight times
        // difference stays at plus or minus 1, so large steps add a bounded amount. For a positive
        // kappa, d = 0 takes the first branch and is not divided by.
        case DiffusionMethod::HuberMinMax: return std::abs(d) < kappa ? ik : 1.0f / std::abs(d);
        default: return ik;
    }
}

// `passes` explicit steps over the six face neighbours, zeros outside.
std::vector<float> CpuDiffusion(std::vector<float> values, glm::ivec3 d, glm::vec3 weights, DiffusionMethod method,
                                int passes, float lambda, float kappa) {
    const auto at = [&](const std::vector<float>& v, int x, int y, int z) {
        if (x < 0 || y < 0 || z < 0 || x >= d.x || y >= d.y || z >= d.z) return 0.0f;
        return v[IndexOf(d, x, y, z)];
    };
    // Each pass reads only `values` and writes only `next`. Updating in place would let a voxel
    // see neighbours already changed in the same pass, and the result would depend on the loop
    // order.
    std::vector<float> next(values.size());
    for (int pass = 0; pass < passes; ++pass) {
        for (int z = 0; z < d.z; ++z)
            for (int y = 0; y < d.y; ++y)
                for (int x = 0; x < d.x; ++x) {
                    const float v = at(values, x, y, z);
                    // The axis weight scales the difference before Weight sees it, so it affects
                    // the edge-stopping as well as the amount moved. With weight 4, a difference
                    // of 0.1 is judged against kappa as 0.4.
                    const float differences[6] = {
                        (at(values, x + 1, y, z) - v) * weights.x, (at(values, x - 1, y, z) - v) * weights.x,
                        (at(values, x, y + 1, z) - v) * weights.y, (at(values, x, y - 1, z) - v) * weights.y,
                        (at(values, x, y, z + 1) - v) * weights.z, (at(values, x, y, z - 1) - v) * weights.z};
                    float sum = 0.0f;
                    for (float difference : differences) sum += Weight(method, difference, kappa) * difference;
                    // The divisor stays 6 at the border as well, since outside neighbours count as
                    // zeros. A lone voxel of 1 has a sum of -6 when isotropic and becomes 1 - 0.2
                    // * 6 / 6 = 0.8 for lambda 0.2.
                    next[IndexOf(d, x, y, z)] = v + lambda * sum / 6.0f;
                }
        // After the swap `values` holds the newest pass, and the old one left in `next` is
        // overwritten in full by the following pass.
        values.swap(next);
    }
    return values;
}

class DiffusionKernel : public filtertest::FilterFixture {
protected:
    static BasicVolumeTexture::Pointer Volume(glm::ivec3 d, const std::vector<float>& values,
                                              glm::dvec3 spacing = glm::dvec3(1.0)) {
        auto volume = kerneltest::ScalarVolume("Random", d, [&](int x, int y, int z) { return values[IndexOf(d, x, y, z)]; });
        // Diffuse has no spacing argument, so the spacing reaches it through the volume.
        volume->spacing = spacing;
        return volume;
    }
    // The result of Diffuse into a fresh R32F volume; empty when refused.
    static std::vector<float> Diffused(const BasicVolumeTexture::Pointer& input, DiffusionMethod method, int iterations,
                                       float lambda, float kappa) {
        const auto output = kerneltest::EmptyLike(input, "(Anisotropic Diffusion)", GL_R32F);
        // An empty vector stands for a refusal, so callers check for it before they index the
        // result.
        if (!GLSLDiffusion::Diffuse(input, output, method, iterations, lambda, kappa)) return {};
        return kerneltest::ReadVolume(output, 1);
    }
    // A single 1 among zeros makes the output of one isotropic pass show the weight given to each
    // neighbour directly.
    static std::vector<float> BrightVoxel(glm::ivec3 d, glm::ivec3 at) {
        std::vector<float> values(std::size_t(d.x * d.y * d.z), 0.0f);
        values[IndexOf(d, at.x, at.y, at.z)] = 1.0f;
        return values;
    }
    static std::vector<float> RandomValues(glm::ivec3 d, unsigned seed) {
        // The fixed seed makes repeated calls return the same values, so a failing voxel can be
        // reproduced.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        std::vector<float> values(std::size_t(d.x * d.y * d.z));
        for (float& v : values) v = value(random);
        return values;
    }
};

TEST_F(DiffusionKernel, IsotropicPassSpreadsABrightVoxelToItsFaceNeighbours) {
    const glm::ivec3 d{9, 9, 9};
    const std::vector<float> out = Diffused(Volume(d, BrightVoxel(d, {4, 4, 4})), DiffusionMethod::Isotropic, 1, 0.2f, 0.05f);
    ASSERT_FALSE(out.empty());
    EXPECT_FLOAT_EQ(out[IndexOf(d, 4, 4, 4)], 0.8f);
    for (const glm::ivec3 n : {glm::ivec3(5, 4, 4), glm::ivec3(3, 4, 4), glm::ivec3(4, 5, 4), glm::ivec3(4, 3, 4),
                               glm::ivec3(4, 4, 5), glm::ivec3(4, 4, 3)})
        EXPECT_FLOAT_EQ(out[IndexOf(d, n.x, n.y, n.z)], 0.2f / 6.0f) << n.x << "," << n.y << "," << n.z;
    // This voxel touches the bright one only along an edge, so one pass must not reach it.
    EXPECT_EQ(out[IndexOf(d, 5, 5, 4)], 0.0f);
    // What the centre loses its neighbours gain: 0.8 + 6 * 0.2 / 6 = 1. This holds because the
    // bright voxel lies away from the border, where value would leak out to the zeros.
    float total = 0.0f;
    for (float v : out) total += v;
    EXPECT_NEAR(total, 1.0f, 1e-6);
}

TEST_F(DiffusionKernel, FinerAxesWeighMoreByTheirSpacing) {
    // A weight is the largest spacing divided by the axis's own: 2.0 / 0.5 = 4 here and 3.0 / 1.5
    // = 2 below. The ratio is not squared.
    EXPECT_EQ(DiffusionVoxelWeights({0.5, 0.5, 2.0}), glm::vec3(4.0f, 4.0f, 1.0f));
    EXPECT_EQ(DiffusionVoxelWeights({3.0, 1.5, 3.0}), glm::vec3(1.0f, 2.0f, 1.0f));
    const glm::ivec3 d{9, 9, 9};
    const std::vector<float> out =
        Diffused(Volume(d, BrightVoxel(d, {4, 4, 4}), {0.5, 0.5, 2.0}), DiffusionMethod::Isotropic, 1, 0.2f, 0.05f);
    ASSERT_FALSE(out.empty());
    EXPECT_FLOAT_EQ(out[IndexOf(d, 5, 4, 4)], 0.2f * 4.0f / 6.0f);
    EXPECT_FLOAT_EQ(out[IndexOf(d, 3, 4, 4)], 0.2f * 4.0f / 6.0f);
    EXPECT_FLOAT_EQ(out[IndexOf(d, 4, 4, 5)], 0.2f / 6.0f);
    // The six face weights add up to 18, so the centre keeps 1 - 0.2 * 18 / 6 = 0.4.
    EXPECT_FLOAT_EQ(out[IndexOf(d, 4, 4, 4)], 1.0f - 0.2f * (4 + 4 + 4 + 4 + 1 + 1) / 6.0f);
}

TEST_F(DiffusionKernel, BorderVoxelsArePulledTowardsZeroOnEveryFace) {
    const glm::ivec3 d{8, 8, 4};
    const std::vector<float> ones(std::size_t(d.x * d.y * d.z), 1.0f);
    const std::vector<float> out = Diffused(Volume(d, ones), DiffusionMethod::Isotropic, 1, 0.2f, 0.05f);
    ASSERT_FALSE(out.empty());
    // All six neighbours of this voxel are inside and equal to it, so nothing changes. A voxel on
    // one face has one outside zero and drops to about 0.967; the corner has three and drops to
    // 0.9.
    EXPECT_FLOAT_EQ(out[IndexOf(d, 3, 3, 1)], 1.0f);
    EXPECT_FLOAT_EQ(out[IndexOf(d, 3, 3, 0)], 1.0f - 0.2f / 6.0f);
    EXPECT_FLOAT_EQ(out[IndexOf(d, 3, 3, 3)], 1.0f - 0.2f / 6.0f);
    EXPECT_FLOAT_EQ(out[IndexOf(d, 0, 0, 0)], 1.0f - 3.0f * 0.2f / 6.0f);
}

struct OracleCase {
    DiffusionMethod method;
    int passes;
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// OracleCase.
void PrintTo(const OracleCase& c, std::ostream* out) {
    *out << DiffusionMethodName(c.method) << " x" << c.passes;
}

// The fixture is already a GoogleTest test class, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class DiffusionOracle : public DiffusionKernel, public ::testing::WithParamInterface<OracleCase> {};

TEST_P(DiffusionOracle, EqualsTheCpuPassesOnARandomVolume) {
    const OracleCase c = GetParam();
    // The three lengths differ, as do the three spacings, so that mixed-up axes show as wrong
    // values.
    const glm::ivec3 d{17, 16, 15};
    const glm::dvec3 spacing{0.8, 1.0, 1.6};
    const std::vector<float> values = RandomValues(d, 3);
    constexpr float Lambda = 0.2f, Kappa = 0.3f;
    const std::vector<float> out = Diffused(Volume(d, values, spacing), c.method, c.passes, Lambda, Kappa);
    // This also catches a refusal, which gives an empty result.
    ASSERT_EQ(out.size(), values.size());
    const std::vector<float> expected =
        CpuDiffusion(values, d, DiffusionVoxelWeights(spacing), c.method, c.passes, Lambda, Kappa);
    std::size_t wrong = 0;
    // The tolerance is 1e-5 absolute up to a magnitude of 1 and relative above it. `wrong` counts
    // each voxel outside it, but only the first four are printed.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (std::abs(out[i] - expected[i]) > 1e-5f * std::max(1.0f, std::abs(expected[i])) && ++wrong < 5)
            ADD_FAILURE() << "voxel " << i << ": " << out[i] << " against " << expected[i];
    EXPECT_EQ(wrong, 0u);
    // A kernel that merely copied its input is ruled out here.
    EXPECT_NE(out, values);
}

std::vector<OracleCase> OracleCases() {
    std::vector<OracleCase> cases;
    // Seven methods with two counts give 14 cases. Both counts are odd because Diffuse runs one
    // pass less for an even count, while CpuDiffusion runs exactly the number it is given.
    for (int code = 0; code <= 6; ++code)
        for (int passes : {1, 3}) cases.push_back({static_cast<DiffusionMethod>(code), passes});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Functions, DiffusionOracle, ::testing::ValuesIn(OracleCases()),
                         [](const ::testing::TestParamInfo<OracleCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // the display names with their spaces and brackets will not do. The
                             // function name of NoOp is empty and needs the replacement, giving
                             // for example "NoOpPasses1".
                             std::string name = DiffusionFunctionName(info.param.method);
                             return (name.empty() ? std::string("NoOp") : name) + "Passes" +
                                    std::to_string(info.param.passes);
                         });

TEST_F(DiffusionKernel, AnEvenCountKeepsOnePassLess) {
    const glm::ivec3 d{10, 9, 8};
    const auto input = Volume(d, RandomValues(d, 5));
    const std::vector<float> one = Diffused(input, DiffusionMethod::Exponential, 1, 0.2f, 0.3f);
    const std::vector<float> three = Diffused(input, DiffusionMethod::Exponential, 3, 0.2f, 0.3f);
    ASSERT_FALSE(one.empty());
    // Two passes equal one and four equal three, bit for bit, since the same passes run on the
    // same input.
    EXPECT_EQ(Diffused(input, DiffusionMethod::Exponential, 2, 0.2f, 0.3f), one);
    EXPECT_EQ(Diffused(input, DiffusionMethod::Exponential, 4, 0.2f, 0.3f), three);
    // Without this the equalities above would also hold for a kernel that ignored the count.
    EXPECT_NE(one, three);
}

TEST_F(DiffusionKernel, TukeyLeavesDifferencesOfKappaRootTwoOrMoreAlone) {
    const glm::ivec3 d{8, 8, 8};
    // Halves of 0 and 1: every difference, the faces' included, is 0 or 1.
    std::vector<float> step(std::size_t(d.x * d.y * d.z));
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x) step[IndexOf(d, x, y, z)] = x < 4 ? 0.0f : 1.0f;
    const auto input = Volume(d, step);
    // S = Kappa * sqrt(2): just below the step of 1, then above it.
    EXPECT_EQ(Diffused(input, DiffusionMethod::TukeyBiweight, 3, 0.2f, 0.7f), step);
    // With 0.75, S is about 1.061 and a step of 1 gets the weight 0.5 * (1 - 1 / 1.125)^2, about
    // 0.0062. The voxels beside the step move by only about 0.0002, so the checks ask for the
    // direction and not a size. With 0.7, S is about 0.990 and the step is left alone.
    const std::vector<float> smoothed = Diffused(input, DiffusionMethod::TukeyBiweight, 1, 0.2f, 0.75f);
    ASSERT_FALSE(smoothed.empty());
    EXPECT_GT(smoothed[IndexOf(d, 3, 4, 4)], 0.0f);
    EXPECT_LT(smoothed[IndexOf(d, 4, 4, 4)], 1.0f);
}

TEST_F(DiffusionKernel, RefusesCountsBelowOneAndKappaItWouldDivideByZero) {
    const glm::ivec3 d{8, 8, 4};
    const auto input = Volume(d, RandomValues(d, 9));
    const auto output = kerneltest::EmptyLike(input, "(Anisotropic Diffusion)", GL_R32F);
    for (int count : {0, -1, -3})
        EXPECT_FALSE(GLSLDiffusion::Diffuse(input, output, DiffusionMethod::Isotropic, count, 0.2f, 0.05f)) << count;
    // NaN is in the list because it fails each ordered comparison: a test for kappa <= 0 alone
    // would let it through.
    for (DiffusionMethod method : {DiffusionMethod::NoOp, DiffusionMethod::Exponential, DiffusionMethod::Quadratic,
                                   DiffusionMethod::Charbonnier, DiffusionMethod::HuberMinMax})
        for (float kappa : {0.0f, -0.5f, std::nanf("")})
            EXPECT_FALSE(GLSLDiffusion::Diffuse(input, output, method, 1, 0.2f, kappa))
                << DiffusionMethodName(method) << " " << kappa;
    EXPECT_FALSE(GLSLDiffusion::Diffuse(nullptr, output, DiffusionMethod::Isotropic, 1, 0.2f, 0.05f));
    EXPECT_FALSE(GLSLDiffusion::Diffuse(input, nullptr, DiffusionMethod::Isotropic, 1, 0.2f, 0.05f));
    // A refused call must leave the output as it was. This has to be read before the accepted
    // calls below, which write to the same volume.
    EXPECT_EQ(kerneltest::ReadVolume(output, 1), std::vector<float>(std::size_t(d.x * d.y * d.z), 0.0f));
    // Neither of these divides by Kappa.
    EXPECT_TRUE(GLSLDiffusion::Diffuse(input, output, DiffusionMethod::Isotropic, 1, 0.2f, 0.0f));
    // With kappa 0 the Tukey cut-off is 0 as well, so each weight is zero.
    EXPECT_TRUE(GLSLDiffusion::Diffuse(input, output, DiffusionMethod::TukeyBiweight, 1, 0.2f, 0.0f));
}

TEST(DiffusionMethods, NamesAndFunctionsFollowTheirCodes) {
    // The position in this table is the numeric code of the method, so the order of the rows is
    // part of what is tested.
    const std::vector<std::pair<const char*, const char*>> expected{
        {"No Op", ""},
        {"Isotropic", "Isotropic"},
        {"Anisotropic (Exponential)", "Exponential"},
        {"Anisotropic (Quadratic)", "Quadratic"},
        {"Anisotropic (Charbonnier)", "Charbonnier"},
        {"Anisotropic (Tukey Biweight Norm)", "TukeyBiweight"},
        {"Anisotropic (Huber Min-Max)", "HuberMinMax"}};
    for (int code = 0; code < int(expected.size()); ++code) {
        const auto method = static_cast<DiffusionMethod>(code);
        EXPECT_EQ(DiffusionMethodName(method), expected[std::size_t(code)].first) << code;
        EXPECT_EQ(DiffusionFunctionName(method), expected[std::size_t(code)].second) << code;
        EXPECT_EQ(DiffusionMethodFromName(expected[std::size_t(code)].first), method) << code;
    }
    // Codes outside 0 to 6 get the names of NoOp.
    for (int other : {-1, 7, 100}) {
        EXPECT_EQ(DiffusionMethodName(static_cast<DiffusionMethod>(other)), "No Op") << other;
        EXPECT_EQ(DiffusionFunctionName(static_cast<DiffusionMethod>(other)), "") << other;
    }
    // Names must match exactly, including case and trailing spaces. The NoOp returned for an
    // unknown name cannot be told from the one for "No Op".
    for (const char* unknown : {"", "isotropic", "Anisotropic", "Isotropic "})
        EXPECT_EQ(DiffusionMethodFromName(unknown), DiffusionMethod::NoOp) << unknown;
}

TEST(DiffusionMethods, SourceCallsTheChosenFunctionOrTheCommaForm) {
    const String exponential = DiffusionKernelSource(DiffusionMethod::Exponential);
    EXPECT_EQ(exponential.find("Diffusion_Function"), std::string::npos);
    EXPECT_NE(exponential.find("Exponential(lt, ik) * lt"), std::string::npos);
    const String noOp = DiffusionKernelSource(DiffusionMethod::NoOp);
    // With an empty function name only the brackets remain, and the comma operator yields ik. The
    // product is then ik * lt, which is why Weight returns ik for NoOp.
    EXPECT_NE(noOp.find("(lt, ik) * lt"), std::string::npos);
    EXPECT_EQ(noOp.find("Diffusion_Function"), std::string::npos);
}

}  // namespace
