// The per-voxel kernels: every operator of the table against the C++
// standard functions or the written-out formula, on a volume of odd sizes,
// with the argument 0.5 and with a second volume; "No Op"; the sampling of
// a second volume through the alignment; half-float inputs; the log lines
// and a program that does not link.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "filters/kernels/AlignmentUniform.h"
#include "filters/kernels/KernelVariants.h"
#include "filters/kernels/PerVoxel.h"
#include "filters/kernels/PerVoxelOperator.h"
#include "filters/kernels/PerVoxelSources.h"
#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"
#include "gl/shaders/glComputeShader.h"
#include "support/LogCapture.h"
#include "support/PythonTool.h"

namespace {

using kerneltest::IndexOf;

constexpr glm::ivec3 kSize{17, 13, 5};
constexpr float kArgument = 0.5f;

// Multiples of 1/64 in [-3, 3], exact in half floats; as 37 is prime to 385
// every one of them occurs, 0, 0.5, the halves and +-1 among them.
float FirstValue(std::size_t i) { return float(int((i * 37) % 385) - 192) / 64.0f; }
// Equal to the first at every fifth voxel, so the comparisons meet equal pairs.
float SecondValue(std::size_t i) {
    return i % 5 == 0 ? FirstValue(i) : float(int((i * 53) % 385) - 192) / 64.0f;
}

BasicVolumeTexture::Pointer PlacedVolume(const char* name, glm::ivec3 d, float (*value)(std::size_t),
                                         GLenum format = GL_R32F) {
    auto volume = kerneltest::ScalarVolume(
        name, d, [&](int x, int y, int z) { return value(IndexOf(d, x, y, z)); }, format);
    volume->SetPhysicalSize(glm::dvec3(d));
    return volume;
}

std::vector<float> Read(const BasicVolumeTexture::Pointer& volume) { return kerneltest::ReadVolume(volume, 1); }

// Close is the relative 1e-5 of the transcendental functions. llvmpipe
// evaluates asin and acos by a polynomial good to about 4e-4, which GLSL's
// precision rules for the inverse trigonometric functions allow (thousands
// of ULP): InverseTrig is a relative 1e-3.
enum class Match { Exact, Close, InverseTrig };

struct OperatorCase {
    PerVoxelOperator code;
    const char* displayName;
    const char* functionName;
    Match match;
    // The expected result from the standard functions or the formula.
    double (*reference)(double A, double B);
    // Pairs where GLSL's answer is not pinned down beyond a non-finite
    // reference (pow of a negative base, rounding a half, ...); may be null.
    bool (*undefined)(double A, double B);
};
void PrintTo(const OperatorCase& c, std::ostream* out) { *out << c.displayName; }

bool Half(double A, double) { return std::abs(A - std::trunc(A)) == 0.5; }
// GLSL's division is not correctly rounded, so the floor of an exact
// quotient may come out one lower.
bool WholeQuotient(double A, double B) {
    const double q = A / B;
    return B == 0.0 || std::abs(q - std::round(q)) < 1e-4;
}
// pow is exp2(B * log2(A)): undefined for A < 0, and for A = 0 with B <= 0.
bool PowUndefined(double A, double B) { return A < 0.0 || (A == 0.0 && B <= 0.0); }

double One(bool b) { return b ? 1.0 : 0.0; }

const OperatorCase kOperators[] = {
    {1, "Square (X^2)", "Square", Match::Exact, [](double A, double) { return A * A; }, nullptr},
    {2, "Square Root", "Sqrt", Match::Close, [](double A, double) { return std::sqrt(A); }, nullptr},
    {3, "Inverse Square Root", "InvSqrt", Match::Close, [](double A, double) { return 1.0 / std::sqrt(A); }, nullptr},
    {4, "Exponential (e^x)", "Exp", Match::Close, [](double A, double) { return std::exp(A); }, nullptr},
    {5, "2 Power (2^x)", "Exp2", Match::Close, [](double A, double) { return std::exp2(A); }, nullptr},
    {6, "Logarithm (e)", "LogE", Match::Close, [](double A, double) { return std::log(A); }, nullptr},
    {7, "Logarithm (2)", "Log2", Match::Close, [](double A, double) { return std::log2(A); }, nullptr},
    {8, "Sine", "Sin", Match::Close, [](double A, double) { return std::sin(A); }, nullptr},
    {9, "Sine (Hyperbolic)", "Sinh", Match::Close, [](double A, double) { return std::sinh(A); }, nullptr},
    {10, "Cosine", "Cos", Match::Close, [](double A, double) { return std::cos(A); }, nullptr},
    {11, "Cosine (Hyperbolic)", "Cosh", Match::Close, [](double A, double) { return std::cosh(A); }, nullptr},
    {12, "Tangent", "Tan", Match::Close, [](double A, double) { return std::tan(A); }, nullptr},
    {13, "Tangent (Hyperbolic)", "Tanh", Match::Close, [](double A, double) { return std::tanh(A); }, nullptr},
    {14, "Inverse Sine", "Asin", Match::InverseTrig, [](double A, double) { return std::asin(A); }, nullptr},
    {15, "Inverse Sine (Hyperbolic)", "Asinh", Match::Close, [](double A, double) { return std::asinh(A); }, nullptr},
    {16, "Inverse Cosine", "Acos", Match::InverseTrig, [](double A, double) { return std::acos(A); }, nullptr},
    {17, "Inverse Cosine (Hyperbolic)", "Acosh", Match::Close, [](double A, double) { return std::acosh(A); }, nullptr},
    {18, "Inverse Tangent", "Atan", Match::Close, [](double A, double) { return std::atan(A); }, nullptr},
    {19, "Inverse Tangent (Hyperbolic)", "Atanh", Match::Close, [](double A, double) { return std::atanh(A); }, nullptr},
    {20, "Absolute Value", "Abs", Match::Exact, [](double A, double) { return std::abs(A); }, nullptr},
    {21, "Round (Rounds Nearest)", "Round", Match::Exact, [](double A, double) { return std::round(A); }, Half},
    {22, "Ceiling (Rounds Up)", "Ceiling", Match::Exact, [](double A, double) { return std::ceil(A); }, nullptr},
    {23, "Floor (Rounds Down)", "Floor", Match::Exact, [](double A, double) { return std::floor(A); }, nullptr},
    {24, "Truncate (Rounds toward Zero)", "Trunc", Match::Exact, [](double A, double) { return std::trunc(A); }, nullptr},
    {25, "Fractional (Modulus 1)", "Fract", Match::Exact, [](double A, double) { return A - std::floor(A); }, nullptr},
    {26, "Add", "Add", Match::Exact, [](double A, double B) { return A + B; }, nullptr},
    {27, "Subtract", "Subtract", Match::Exact, [](double A, double B) { return A - B; }, nullptr},
    {28, "Multiply", "Multiply", Match::Exact, [](double A, double B) { return A * B; }, nullptr},
    {29, "Divide", "Divide", Match::Close, [](double A, double B) { return A / B; }, nullptr},
    {30, "Modulus", "Modulus", Match::Close, [](double A, double B) { return A - B * std::floor(A / B); }, WholeQuotient},
    {31, "Power", "Pow", Match::Close, [](double A, double B) { return std::pow(A, B); }, PowUndefined},
    {32, "Equal (Boolean)", "Equal", Match::Exact, [](double A, double B) { return One(A == B); }, nullptr},
    {33, "Not Equal (Boolean)", "NotEqual", Match::Exact, [](double A, double B) { return One(A != B); }, nullptr},
    {34, "Less Than (Boolean)", "Less", Match::Exact, [](double A, double B) { return One(A < B); }, nullptr},
    {35, "Greater Than (Boolean)", "Greater", Match::Exact, [](double A, double B) { return One(A > B); }, nullptr},
    {36, "Less Than or Equal (Boolean)", "LEqual", Match::Exact, [](double A, double B) { return One(A <= B); }, nullptr},
    {37, "Greater Than or Equal (Boolean)", "GEqual", Match::Exact, [](double A, double B) { return One(A >= B); }, nullptr},
    {38, "Threshold Binary", "ThresholdBinary", Match::Exact, [](double A, double B) { return One(A > B); }, nullptr},
    {39, "Threshold Binary (Inverse)", "ThresholdBinaryInverse", Match::Exact,
     [](double A, double B) { return One(!(A > B)); }, nullptr},
    {40, "Threshold Truncate", "ThresholdTruncate", Match::Exact, [](double A, double B) { return A > B ? B : A; },
     nullptr},
    {41, "Threshold Truncate (Inverse)", "ThresholdTruncateInverse", Match::Exact,
     [](double A, double B) { return A > B ? A : B; }, nullptr},
    // B, not A, above B.
    {42, "Threshold Zero", "ThresholdZero", Match::Exact, [](double A, double B) { return A > B ? B : 0.0; }, nullptr},
    {43, "Threshold Zero (Inverse)", "ThresholdZeroInverse", Match::Exact,
     [](double A, double B) { return A > B ? 0.0 : A; }, nullptr},
};

class PerVoxelKernels : public filtertest::FilterFixture {
protected:
    // Compares the result with the reference at every voxel whose result
    // GLSL defines; how many were compared.
    static std::size_t ExpectTable(const OperatorCase& c, const std::vector<float>& result,
                                   const std::vector<float>& a, const std::vector<float>& b) {
        std::size_t compared = 0;
        for (std::size_t i = 0; i < result.size(); ++i) {
            const double A = a[i], B = b[i];
            const double expected = c.reference(A, B);
            if (!std::isfinite(expected) || (c.undefined && c.undefined(A, B))) continue;
            ++compared;
            if (c.match == Match::Exact) {
                EXPECT_EQ(result[i], float(expected)) << "A " << A << " B " << B;
            } else {
                // Relative, but absolute near a zero of the function, where
                // float evaluation has no relative accuracy.
                const double relative = c.match == Match::Close ? 1e-5 : 1e-3;
                EXPECT_NEAR(result[i], expected, relative * std::max(1.0, std::abs(expected))) << "A " << A << " B " << B;
            }
        }
        return compared;
    }
};

// Every voxel of the 17 x 13 x 5 volume is compared: a launch of width / 8
// by height / 8 by depth / 4 groups would leave the last column, row and
// slice unwritten.
class PerVoxelOperators : public PerVoxelKernels, public ::testing::WithParamInterface<OperatorCase> {};

TEST_P(PerVoxelOperators, NamesAndGpuResultsFollowTheTable) {
    const OperatorCase& c = GetParam();
    EXPECT_EQ(PerVoxelOperatorName(c.code), c.displayName);
    EXPECT_EQ(PerVoxelFunctionName(c.code), c.functionName);
    EXPECT_EQ(PerVoxelOperatorFromName(c.displayName), c.code);

    const auto first = PlacedVolume("First", kSize, FirstValue);
    const auto output = kerneltest::EmptyLike(first, "Per Voxel", GL_R32F);
    const std::vector<float> a = Read(first);
    const std::size_t enough = a.size() / 4;
    if (c.code <= PerVoxelCodes::LastOneOperand) {
        ASSERT_TRUE(ComputePerVoxel1(first, output, c.code));
        EXPECT_GT(ExpectTable(c, Read(output), a, a), enough);
        return;
    }
    ASSERT_TRUE(ComputePerVoxel1Arg(first, kArgument, output, c.code));
    EXPECT_GT(ExpectTable(c, Read(output), a, std::vector<float>(a.size(), kArgument)), enough) << "argument";

    const auto second = PlacedVolume("Second", kSize, SecondValue);
    const auto output2 = kerneltest::EmptyLike(first, "Per Voxel 2", GL_R32F);
    ASSERT_TRUE(ComputePerVoxel2(first, second, output2, c.code));
    EXPECT_GT(ExpectTable(c, Read(output2), a, Read(second)), enough) << "second volume";
}

INSTANTIATE_TEST_SUITE_P(AllCodes, PerVoxelOperators, ::testing::ValuesIn(kOperators),
                         [](const ::testing::TestParamInfo<OperatorCase>& info) {
                             return std::string(info.param.functionName);
                         });

TEST(PerVoxelOperatorNames, UnknownCodesAndNamesGiveNoOp) {
    for (PerVoxelOperator code : {0, -1, 44, 1000}) {
        EXPECT_EQ(PerVoxelOperatorName(code), "No Op") << code;
        EXPECT_EQ(PerVoxelFunctionName(code), "") << code;
    }
    EXPECT_EQ(PerVoxelOperatorFromName("No Op"), 0);
    for (const char* name : {"", "Sine ", "sine", "Square", "Nothing"}) EXPECT_EQ(PerVoxelOperatorFromName(name), 0) << name;
}

TEST(PerVoxelSources, OperatorStandsOnceWhereTheFunctionIsCalled) {
    for (PerVoxelKernel kernel :
         {PerVoxelKernel::OneTexture, PerVoxelKernel::OneTextureArgument, PerVoxelKernel::TwoTextures}) {
        const String stored = PerVoxelStoredSource(kernel, "r16f", "r32f");
        EXPECT_EQ(stored.rfind("#version 430\n", 0), 0u);
        const std::size_t at = stored.Find("Operator");
        ASSERT_NE(at, String::npos);
        EXPECT_EQ(stored.find("Operator", at + 1), String::npos);
        EXPECT_NE(stored.Find("layout (r16f, binding = 0) readonly"), String::npos);
        const String composed = ComposePerVoxelSource(kernel, "Pow", "r16f", "r32f");
        EXPECT_EQ(composed.Find("Operator"), String::npos);
        EXPECT_EQ(composed, stored.ReplaceAll("Operator", "Pow"));
    }
}

// "No Op" leaves the parenthesised operands: A alone, or the last of two.
TEST_F(PerVoxelKernels, NoOpGivesTheVoxelTheArgumentOrTheSecondVolumesVoxel) {
    const auto first = PlacedVolume("First", kSize, FirstValue);
    const auto second = PlacedVolume("Second", kSize, SecondValue);
    const auto output = kerneltest::EmptyLike(first, "Per Voxel", GL_R32F);
    ASSERT_TRUE(ComputePerVoxel1(first, output, PerVoxelCodes::NoOp));
    EXPECT_EQ(Read(output), Read(first));
    ASSERT_TRUE(ComputePerVoxel1Arg(first, 1.75f, output, PerVoxelCodes::NoOp));
    EXPECT_EQ(Read(output), std::vector<float>(Read(first).size(), 1.75f));
    ASSERT_TRUE(ComputePerVoxel2(first, second, output, PerVoxelCodes::NoOp));
    EXPECT_EQ(Read(output), Read(second));
}

TEST_F(PerVoxelKernels, AVolumeMinusItselfIsZeroEverywhere) {
    const auto first = PlacedVolume("First", kSize, FirstValue);
    const auto output = kerneltest::EmptyLike(first, "Per Voxel", GL_R32F);
    ASSERT_TRUE(ComputePerVoxel1Arg(first, 9.0f, output, PerVoxelOperatorFromName("Add")));
    ASSERT_TRUE(ComputePerVoxel2(first, first, output, PerVoxelOperatorFromName("Subtract")));
    EXPECT_EQ(Read(output), std::vector<float>(Read(first).size(), 0.0f));
}

// Every depth a scan may have: a volume minus itself, and minus a copy of
// itself on its own grid, is 0 at every voxel. A nearly whole coordinate
// truncated downwards read the slice below on some depths (8 of 150
// slices, 12 of 300), which sizes of powers of two never show. The copy
// moved by one slice goes through the aligned (float) mapping: each voxel
// meets the copy's slice one below, the first slice nothing.
TEST_F(PerVoxelKernels, AVolumeMinusItselfIsZeroAtEveryDepth) {
    std::vector<int> wrongDepths, wrongMovedDepths;
    for (int depth = 1; depth <= 400; ++depth) {
        const glm::ivec3 d{2, 1, depth};
        const auto first = kerneltest::ScalarVolume("Depth", d, [](int x, int, int z) { return float(z * 2 + x + 1); });
        first->SetPhysicalSize(glm::dvec3(d));
        const auto copy = kerneltest::ScalarVolume("Depth Copy", d, [](int x, int, int z) { return float(z * 2 + x + 1); });
        copy->SetPhysicalSize(glm::dvec3(d));
        const auto output = kerneltest::EmptyLike(first, "Per Voxel", GL_R32F);
        const std::vector<float> zeros(std::size_t(2 * depth), 0.0f);
        ASSERT_TRUE(ComputePerVoxel2(first, first, output, PerVoxelOperatorFromName("Subtract")));
        const bool selfZero = Read(output) == zeros;
        ASSERT_TRUE(ComputePerVoxel2(first, copy, output, PerVoxelOperatorFromName("Subtract")));
        if (!selfZero || Read(output) != zeros) wrongDepths.push_back(depth);

        copy->SetFixedMatrix(glm::translate(glm::dmat4(1.0), glm::dvec3(0.0, 0.0, 1.0)));
        ASSERT_TRUE(ComputePerVoxel2(first, copy, output, PerVoxelOperatorFromName("Subtract")));
        // The slice each centre falls in, in doubles: whole slices off, so
        // every centre lies half a slice from an edge.
        const glm::dmat4 alignment = TextureAlignment(*first, *copy);
        std::vector<float> expected(zeros.size());
        for (int z = 0; z < depth; ++z) {
            const glm::dvec4 t = alignment * glm::dvec4(0.25, 0.5, (z + 0.5) / depth, 1.0);
            const int q = int(std::floor(t.z * depth));
            if (depth > 1) EXPECT_EQ(std::abs(q - z), 1) << depth;
            for (int x = 0; x < 2; ++x) {
                const float b = q >= 0 && q < depth ? float(q * 2 + x + 1) : 0.0f;
                expected[std::size_t(z * 2 + x)] = float(z * 2 + x + 1) - b;
            }
        }
        if (Read(output) != expected) wrongMovedDepths.push_back(depth);
    }
    EXPECT_EQ(wrongDepths, std::vector<int>{});
    EXPECT_EQ(wrongMovedDepths, std::vector<int>{});
}

// The same box split into 150 and 97 slices (and 7 x 6 against 5 x 3
// columns): each voxel reads the second volume's voxel that holds its
// centre, as NumPy computes it in doubles. Odd against even counts keep
// every centre off the second grid's edges, so the reference is exact.
TEST_F(PerVoxelKernels, CoarserSecondVolumeMatchesTheNumPyReference) {
    const glm::ivec3 d1{7, 6, 150}, d2{5, 3, 97};
    const auto first = PlacedVolume("NumPy First", d1, FirstValue);
    const auto second = kerneltest::ScalarVolume(
        "NumPy Second", d2, [&](int x, int y, int z) { return SecondValue(IndexOf(d2, x, y, z)); });
    second->SetPhysicalSize(glm::dvec3(d1));
    const auto output = kerneltest::EmptyLike(first, "Per Voxel", GL_R32F);
    ASSERT_TRUE(ComputePerVoxel2(first, second, output, PerVoxelOperatorFromName("Subtract")));

    const std::vector<float> a = Read(first), b = Read(second), result = Read(output);
    std::string input;
    for (const int size : {d1.x, d1.y, d1.z, d2.x, d2.y, d2.z})
        input.append(reinterpret_cast<const char*>(&size), sizeof(size));
    input.append(reinterpret_cast<const char*>(a.data()), a.size() * sizeof(float));
    input.append(reinterpret_cast<const char*>(b.data()), b.size() * sizeof(float));
    const testsupport::ToolRun run = testsupport::RunPythonTool("per_voxel_reference.py", "", input);
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.output.size(), result.size() * sizeof(float) + sizeof(double));
    std::vector<float> expected(result.size());
    std::memcpy(expected.data(), run.output.data(), expected.size() * sizeof(float));
    double edgeDistance = 0.0;
    std::memcpy(&edgeDistance, run.output.data() + expected.size() * sizeof(float), sizeof(double));
    EXPECT_GT(edgeDistance, 1e-3);
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < result.size(); ++i) mismatches += result[i] == expected[i] ? 0 : 1;
    EXPECT_EQ(mismatches, 0u);
    // The reference reads other voxels than the same index would.
    EXPECT_NE(expected, std::vector<float>(a.begin(), a.end()));
}

TEST_F(PerVoxelKernels, SmallerSecondVolumeReadsZeroOutsideItself) {
    const auto first = PlacedVolume("First", kSize, FirstValue);
    const glm::ivec3 small{8, 6, 3};
    const auto second = PlacedVolume("Second", small, [](std::size_t) { return 1.0f; });
    const auto output = kerneltest::EmptyLike(first, "Per Voxel", GL_R32F);
    ASSERT_TRUE(ComputePerVoxel2(first, second, output, PerVoxelOperatorFromName("Add")));
    const std::vector<float> a = Read(first), result = Read(output);
    std::size_t inside = 0;
    for (int z = 0; z < kSize.z; ++z)
        for (int y = 0; y < kSize.y; ++y)
            for (int x = 0; x < kSize.x; ++x) {
                const std::size_t i = IndexOf(kSize, x, y, z);
                const bool within = x < small.x && y < small.y && z < small.z;
                inside += within ? 1 : 0;
                EXPECT_EQ(result[i], a[i] + (within ? 1.0f : 0.0f)) << x << "," << y << "," << z;
            }
    EXPECT_EQ(inside, std::size_t(small.x * small.y * small.z));
}

// The q formula written out in doubles: s = (p + 0.5) / size1 (the
// voxel's centre), t = the alignment of s, q = floor(t size2) (the voxel
// holding it). The move is in quarter voxels, clear of every voxel edge.
TEST_F(PerVoxelKernels, MovedSecondVolumeIsSampledWhereTheAlignmentPuts) {
    const auto first = PlacedVolume("First", kSize, FirstValue);
    const glm::ivec3 d2{15, 11, 6};
    const auto second = PlacedVolume("Second", d2, SecondValue);
    LocalPlacement moved;
    moved.translation = glm::dvec4(2.25, -1.25, 0.25, 1.0);
    second->SetLocalPlacement(moved);
    second->RebuildTransform();
    const auto output = kerneltest::EmptyLike(first, "Per Voxel", GL_R32F);
    ASSERT_TRUE(ComputePerVoxel2(first, second, output, PerVoxelOperatorFromName("Subtract")));

    const glm::dmat4 alignment = second->GetTextureMatrix() * glm::inverse(first->GetTextureMatrix());
    EXPECT_EQ(TextureAlignment(*first, *second), alignment);
    const std::vector<float> a = Read(first), b = Read(second), result = Read(output);
    std::size_t shifted = 0, outside = 0;
    for (int z = 0; z < kSize.z; ++z)
        for (int y = 0; y < kSize.y; ++y)
            for (int x = 0; x < kSize.x; ++x) {
                const glm::dvec3 p(x, y, z);
                const glm::dvec3 s = (p + 0.5) / glm::dvec3(kSize);
                const glm::dvec3 t = glm::dvec3(alignment * glm::dvec4(s, 1.0));
                const glm::ivec3 q(glm::floor(t * glm::dvec3(d2)));
                const bool inside = glm::all(glm::greaterThanEqual(q, glm::ivec3(0))) && glm::all(glm::lessThan(q, d2));
                const float B = inside ? b[IndexOf(d2, q.x, q.y, q.z)] : 0.0f;
                const std::size_t i = IndexOf(kSize, x, y, z);
                EXPECT_EQ(result[i], a[i] - B) << x << "," << y << "," << z;
                shifted += q != glm::ivec3(x, y, z) ? 1 : 0;
                outside += inside ? 0 : 1;
            }
    EXPECT_GT(shifted, a.size() / 2);
    EXPECT_GT(outside, 0u);
}

TEST_F(PerVoxelKernels, HalfFloatInputsGiveTheSingleFloatResult) {
    const auto half = PlacedVolume("Half", kSize, FirstValue, GL_R16F);
    const auto single = PlacedVolume("Single", kSize, FirstValue);
    const auto halfSecond = PlacedVolume("HalfSecond", kSize, SecondValue, GL_R16F);
    const auto singleSecond = PlacedVolume("SingleSecond", kSize, SecondValue);
    ASSERT_EQ(DataFormatOf(half->GetTextureId()), GLenum(GL_R16F));
    const auto fromHalf = kerneltest::EmptyLike(half, "Per Voxel", GL_R32F);
    const auto fromSingle = kerneltest::EmptyLike(single, "Per Voxel", GL_R32F);
    // Both read the same values: the half floats hold these exactly.
    ASSERT_EQ(Read(half), Read(single));

    ASSERT_TRUE(ComputePerVoxel1(half, fromHalf, PerVoxelOperatorFromName("Square (X^2)")));
    ASSERT_TRUE(ComputePerVoxel1(single, fromSingle, PerVoxelOperatorFromName("Square (X^2)")));
    EXPECT_EQ(Read(fromHalf), Read(fromSingle));
    EXPECT_NE(Read(fromHalf), std::vector<float>(Read(fromHalf).size(), 0.0f));

    ASSERT_TRUE(ComputePerVoxel1Arg(half, 0.25f, fromHalf, PerVoxelOperatorFromName("Multiply")));
    ASSERT_TRUE(ComputePerVoxel1Arg(single, 0.25f, fromSingle, PerVoxelOperatorFromName("Multiply")));
    EXPECT_EQ(Read(fromHalf), Read(fromSingle));

    ASSERT_TRUE(ComputePerVoxel2(half, halfSecond, fromHalf, PerVoxelOperatorFromName("Subtract")));
    ASSERT_TRUE(ComputePerVoxel2(single, singleSecond, fromSingle, PerVoxelOperatorFromName("Subtract")));
    EXPECT_EQ(Read(fromHalf), Read(fromSingle));
    ASSERT_TRUE(ComputePerVoxel2(single, halfSecond, fromHalf, PerVoxelOperatorFromName("Subtract")));
    EXPECT_EQ(Read(fromHalf), Read(fromSingle));
}

// The programs carry no label, so the compute-shader registry, where the
// editor lists programs by name, gains no entry.
// Reading a half-float texture through an "r32f" image is undefined, even
// where the driver happens to convert.
TEST_F(PerVoxelKernels, InputImagesAreDeclaredWithTheirTexturesFormats) {
    const auto half = PlacedVolume("Half", kSize, FirstValue, GL_R16F);
    const auto single = PlacedVolume("Single", kSize, FirstValue);
    const String one = PerVoxelSourceFor(PerVoxelKernel::OneTexture, 2, *half);
    EXPECT_EQ(one, ComposePerVoxelSource(PerVoxelKernel::OneTexture, "Sqrt", "r16f", "r32f"));
    EXPECT_NE(one.Find("layout (r16f, binding = 0) readonly uniform image3D PrimeTexture;"), String::npos);
    EXPECT_NE(one.Find("layout (r32f, binding = 1) writeonly uniform image3D OutputTexture;"), String::npos);
    EXPECT_EQ(PerVoxelSourceFor(PerVoxelKernel::OneTextureArgument, 26, *half),
              ComposePerVoxelSource(PerVoxelKernel::OneTextureArgument, "Add", "r16f", "r32f"));
    const String two = PerVoxelSourceFor(PerVoxelKernel::TwoTextures, 27, *single, half.get());
    EXPECT_EQ(two, ComposePerVoxelSource(PerVoxelKernel::TwoTextures, "Subtract", "r32f", "r16f"));
    EXPECT_NE(two.Find("layout (r32f, binding = 0) readonly uniform image3D Prime1Texture;"), String::npos);
    EXPECT_NE(two.Find("layout (r16f, binding = 1) readonly uniform image3D Prime2Texture;"), String::npos);
    EXPECT_EQ(PerVoxelSourceFor(PerVoxelKernel::TwoTextures, 27, *single, nullptr), "");
}

TEST_F(PerVoxelKernels, EachRunLogsThatItsUnlabelledProgramLinked) {
    const auto first = PlacedVolume("First", kSize, FirstValue);
    const auto output = kerneltest::EmptyLike(first, "Per Voxel", GL_R32F);
    const std::size_t registered = glComputeShader::Registry().size();
    const testsupport::LogCapture log;
    ASSERT_TRUE(ComputePerVoxel1(first, output, PerVoxelOperatorFromName("Logarithm (e)")));
    ASSERT_TRUE(ComputePerVoxel1Arg(first, 2.0f, output, PerVoxelOperatorFromName("Power")));
    ASSERT_TRUE(ComputePerVoxel2(first, first, output, PerVoxelOperatorFromName("Modulus")));
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Compiled PerVoxel1 Properly: 1",
                                                        "Compiled PerVoxel1Arg Properly: 1",
                                                        "Compiled PerVoxel2 Properly: 1"}));
    EXPECT_EQ(glComputeShader::Registry().size(), registered);
}

// The pass of a program that did not link would write nothing and report
// success: the run is refused and the output keeps what it held.
TEST_F(PerVoxelKernels, ProgramThatDoesNotLinkIsLoggedAndRunsNothing) {
    const auto first = PlacedVolume("First", kSize, FirstValue);
    const auto output = kerneltest::EmptyLike(first, "Per Voxel", GL_R32F);
    ASSERT_TRUE(ComputePerVoxel1Arg(first, 3.0f, output, PerVoxelCodes::NoOp));
    const ScopedPerVoxelFunctionName unknown("NoSuchFunction");
    const testsupport::LogCapture log;
    EXPECT_FALSE(ComputePerVoxel1(first, output, 1));
    EXPECT_FALSE(ComputePerVoxel1Arg(first, 1.0f, output, 26));
    EXPECT_FALSE(ComputePerVoxel2(first, first, output, 27));
    EXPECT_TRUE(log.HasMessage("Compiled PerVoxel1 Properly: 0"));
    EXPECT_TRUE(log.HasMessage("Compiled PerVoxel1Arg Properly: 0"));
    EXPECT_TRUE(log.HasMessage("Compiled PerVoxel2 Properly: 0"));
    EXPECT_EQ(Read(output), std::vector<float>(Read(first).size(), 3.0f));
}

TEST_F(PerVoxelKernels, MissingVolumesAndWrongOutputsAreRefused) {
    const auto first = PlacedVolume("First", kSize, FirstValue);
    const auto output = kerneltest::EmptyLike(first, "Per Voxel", GL_R32F);
    const auto other = PlacedVolume("Other", {8, 8, 4}, FirstValue);
    const auto vector = kerneltest::EmptyLike(first, "Vector", GL_RGBA32F);
    EXPECT_FALSE(ComputePerVoxel1(nullptr, output, 1));
    EXPECT_FALSE(ComputePerVoxel1(first, nullptr, 1));
    EXPECT_FALSE(ComputePerVoxel1(other, output, 1));
    EXPECT_FALSE(ComputePerVoxel1Arg(first, 1.0f, vector, 26));
    EXPECT_FALSE(ComputePerVoxel2(first, nullptr, output, 26));
    EXPECT_FALSE(ComputePerVoxel2(nullptr, first, output, 26));
    EXPECT_FALSE(ComputePerVoxel2(first, first, nullptr, 26));
}

}  // namespace
