// The per-voxel filters through their callbacks, as the filter task runs
// them: their parameters and option lists, the results' names, values and
// properties, the argument text, an unknown method, the refusals with
// their messages, and a program that does not link.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "filters/kernels/PerVoxel.h"
#include "filters/kernels/PerVoxelOperator.h"
#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"
#include "gl/textures/GLFormats.h"
#include "support/LogCapture.h"

namespace {

constexpr glm::ivec3 kSize{6, 5, 4};
constexpr std::size_t kCount = std::size_t(kSize.x * kSize.y * kSize.z);

constexpr const char* kOne = "Per-Voxel Operations (1 Texture)";
constexpr const char* kOneArgument = "Per-Voxel Operations (1 Texture, 1 Argument)";
constexpr const char* kTwo = "Per-Voxel Operations (2 Textures)";

// Multiples of 1/8 from -2.25 to 2.25, 0 and 0.5 among them.
std::vector<float> FirstValues() {
    std::vector<float> values(kCount);
    for (std::size_t i = 0; i < kCount; ++i) values[i] = float(int(i % 37) - 18) / 8.0f;
    return values;
}
std::vector<float> SecondValues() {
    std::vector<float> values(kCount);
    for (std::size_t i = 0; i < kCount; ++i) values[i] = float(int((i * 7) % 23)) / 4.0f;
    return values;
}

class PerVoxelFilters : public filtertest::FilterFixture {
protected:
    BasicVolumeTexture::Pointer AddScan(const char* name, std::vector<float> values, GLenum format = GL_R32F) {
        const auto volume = MakeVoxels(name, kSize, std::move(values), format);
        Scans()->AddVolume(volume);
        EXPECT_TRUE(volume->CreateGLTextures());
        return volume;
    }
    BasicVolumeTexture::Pointer AddTwoComponentScan(const char* name) {
        return AddScan(name, std::vector<float>(kCount * 2, 0.5f), GL_RG32F);
    }
    // The result of that name: present, R32F, shown selected.
    BasicVolumeTexture::Pointer ExpectResult(const char* name) {
        const auto result = Result(name);
        EXPECT_NE(result, nullptr) << name;
        if (!result) return nullptr;
        EXPECT_EQ(GL::GetTextureInternalFormat(result->GetTextureId()), GLenum(GL_R32F));
        EXPECT_EQ(result->dimensions, kSize);
        EXPECT_EQ(Scans()->GetSelected().lock(), result);
        return result;
    }
};

std::vector<String> Names(PerVoxelOperator first, PerVoxelOperator last) {
    std::vector<String> names;
    for (PerVoxelOperator code = first; code <= last; ++code) names.push_back(PerVoxelOperatorName(code));
    return names;
}

struct ParameterRow {
    const char* name;
    std::int32_t type;
    const char* defaultValue;
    const char* description;
};

struct FilterParameters {
    const char* filter;
    std::vector<ParameterRow> rows;
    PerVoxelOperator firstCode, lastCode;
};
void PrintTo(const FilterParameters& f, std::ostream* out) { *out << f.filter; }

class PerVoxelParameters : public PerVoxelFilters, public ::testing::WithParamInterface<FilterParameters> {};

TEST_P(PerVoxelParameters, AreListedInOrderWithTheMethodsOfTheirCodes) {
    const FilterParameters& expected = GetParam();
    const FilterInterface* filter = FilterInterface::Find(expected.filter);
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(filter->parameters.size(), expected.rows.size());
    for (std::size_t i = 0; i < expected.rows.size(); ++i) {
        const FilterParameter& p = filter->parameters[i];
        const ParameterRow& row = expected.rows[i];
        EXPECT_EQ(p.name, row.name);
        EXPECT_EQ(p.type, row.type) << row.name;
        EXPECT_EQ(p.defaultValue, row.defaultValue) << row.name;
        EXPECT_EQ(p.description, row.description) << row.name;
        if (p.type == FilterParameter::Choice) {
            EXPECT_EQ(p.options, Names(expected.firstCode, expected.lastCode));
            EXPECT_EQ(p.defaultValue, p.options.front());
        } else {
            EXPECT_TRUE(p.options.empty()) << row.name;
        }
    }
}

constexpr const char* kInput = "Input image used for calculations";
constexpr const char* kMethod = "Method used for Per-Voxel Calculations";

INSTANTIATE_TEST_SUITE_P(
    Filters, PerVoxelParameters,
    ::testing::Values(
        FilterParameters{kOne,
                         {{"Input", FilterParameter::Volume, "", kInput},
                          {"Method", FilterParameter::Choice, "Square (X^2)", kMethod}},
                         1,
                         25},
        FilterParameters{kOneArgument,
                         {{"Input", FilterParameter::Volume, "", kInput},
                          {"Method", FilterParameter::Choice, "Add", kMethod},
                          {"Calculation Argument", FilterParameter::Text, "0.0",
                           "Specifies the argument which should be used for this calculation"}},
                         26,
                         43},
        FilterParameters{kTwo,
                         {{"Input 1", FilterParameter::Volume, "", kInput},
                          {"Method", FilterParameter::Choice, "Add", kMethod},
                          {"Input 2", FilterParameter::Volume, "", kInput}},
                         26,
                         43}),
    [](const ::testing::TestParamInfo<FilterParameters>& info) {
        return std::string(info.index == 0 ? "OneTexture" : info.index == 1 ? "OneTextureOneArgument" : "TwoTextures");
    });

TEST_F(PerVoxelFilters, OneTextureResultIsTheOperatorOfEveryVoxel) {
    AddScan("CT", FirstValues());
    const std::size_t before = ScanCount();
    const testsupport::LogCapture log;
    Run(kOne, {{"Input", "CT"}, {"Method", "Square (X^2)"}});
    const auto result = ExpectResult("CT Per Voxel");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(ScanCount(), before + 1);
    EXPECT_TRUE(log.HasMessage("Compiled PerVoxel1 Properly: 1"));
    const std::vector<float> a = FirstValues(), values = kerneltest::ReadVolume(result, 1);
    for (std::size_t i = 0; i < kCount; ++i) EXPECT_EQ(values[i], a[i] * a[i]) << i;
    // The voxels were read back for the steps on the CPU.
    EXPECT_EQ(std::vector<float>(result->voxels.begin(), result->voxels.end()), values);
}

// Above the argument the voxel becomes the argument itself, not the voxel.
TEST_F(PerVoxelFilters, ArgumentResultThresholdsAtTheArgument) {
    AddScan("CT", FirstValues());
    const testsupport::LogCapture log;
    Run(kOneArgument, {{"Input", "CT"}, {"Method", "Threshold Zero"}, {"Calculation Argument", "0.5"}});
    const auto result = ExpectResult("CT Per Voxel (With Argument)");
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(log.HasMessage("Compiled PerVoxel1Arg Properly: 1"));
    const std::vector<float> a = FirstValues(), values = kerneltest::ReadVolume(result, 1);
    for (std::size_t i = 0; i < kCount; ++i) EXPECT_EQ(values[i], a[i] > 0.5f ? 0.5f : 0.0f) << a[i];
}

TEST_F(PerVoxelFilters, ArgumentThatIsNoNumberDividesByZero) {
    AddScan("CT", FirstValues());
    Run(kOneArgument, {{"Input", "CT"}, {"Method", "Divide"}, {"Calculation Argument", "abc"}});
    const auto result = ExpectResult("CT Per Voxel (With Argument)");
    ASSERT_NE(result, nullptr);
    const std::vector<float> a = FirstValues(), values = kerneltest::ReadVolume(result, 1);
    for (std::size_t i = 0; i < kCount; ++i) {
        if (a[i] == 0.0f)
            EXPECT_TRUE(std::isnan(values[i])) << i;
        else
            EXPECT_EQ(values[i], a[i] > 0.0f ? INFINITY : -INFINITY) << a[i];
    }
}

TEST_F(PerVoxelFilters, TwoTextureResultTakesThePropertiesOfInputOne) {
    const auto ct = AddScan("CT", FirstValues());
    const auto mr = AddScan("MR", SecondValues());
    LocalPlacement moved;
    moved.scale = glm::dvec4(1.0, 1.0, 1.0, 1.0);
    moved.translation = glm::dvec4(0.0, 0.0, 0.0, 1.0);
    ct->SetLocalPlacement(moved);
    ct->RebuildTransform();
    moved.translation = glm::dvec4(0.0, 0.0, 1.0, 1.0);
    mr->SetLocalPlacement(moved);
    mr->RebuildTransform();
    ASSERT_NE(ct->GetTransform(), mr->GetTransform());
    const testsupport::LogCapture log;
    Run(kTwo, {{"Input 1", "CT"}, {"Method", "Subtract"}, {"Input 2", "MR"}});
    const auto result = ExpectResult("CT Per Voxel");
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(log.HasMessage("Compiled PerVoxel2 Properly: 1"));
    EXPECT_EQ(result->GetTransform(), ct->GetTransform());
    EXPECT_EQ(result->GetTextureMatrix(), ct->GetTextureMatrix());
    // MR sits one voxel further along z: CT's voxel (x, y, z) meets MR's
    // (x, y, z - 1), and nothing in CT's first slice.
    const std::vector<float> a = FirstValues(), b = SecondValues(), values = kerneltest::ReadVolume(result, 1);
    for (int z = 0; z < kSize.z; ++z)
        for (int y = 0; y < kSize.y; ++y)
            for (int x = 0; x < kSize.x; ++x) {
                const std::size_t i = kerneltest::IndexOf(kSize, x, y, z);
                const float B = z == 0 ? 0.0f : b[kerneltest::IndexOf(kSize, x, y, z - 1)];
                EXPECT_EQ(values[i], a[i] - B) << x << "," << y << "," << z;
            }
}

// "No Op" leaves the parenthesised operands: the voxel, or the last of two.
TEST_F(PerVoxelFilters, MethodThatNamesNoOperatorRunsNoOp) {
    AddScan("CT", FirstValues());
    AddScan("MR", SecondValues());
    Run(kOne, {{"Input", "CT"}, {"Method", "Cube"}});
    Run(kOneArgument, {{"Input", "CT"}, {"Method", ""}, {"Calculation Argument", "2.5"}});
    Run(kTwo, {{"Input 1", "CT"}, {"Method", "add"}, {"Input 2", "MR"}});
    const auto one = Result("CT Per Voxel");
    const auto argument = Result("CT Per Voxel (With Argument)");
    const auto two = ExpectResult("CT Per Voxel (2)");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(argument, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(kerneltest::ReadVolume(one, 1), FirstValues());
    EXPECT_EQ(kerneltest::ReadVolume(argument, 1), std::vector<float>(kCount, 2.5f));
    EXPECT_EQ(kerneltest::ReadVolume(two, 1), SecondValues());
}

struct LinkFailure {
    const char* filter;
    ParameterMap parameters;
};
void PrintTo(const LinkFailure& f, std::ostream* out) { *out << f.filter; }

class PerVoxelLinkFailures : public PerVoxelFilters, public ::testing::WithParamInterface<LinkFailure> {};

// The pass of a program that did not link would write nothing, and the
// volume it left would be added as if computed.
TEST_P(PerVoxelLinkFailures, ShowTheCalculationErrorAndAddNothing) {
    AddScan("CT", FirstValues());
    AddScan("MR", SecondValues());
    const std::size_t before = ScanCount();
    const ScopedPerVoxelFunctionName unknown("NoSuchFunction");
    const testsupport::LogCapture log;
    Run(GetParam().filter, GetParam().parameters);
    ExpectMessage("Per-Voxel Calculation Error", "Unable to calculate the Per-Voxel computation of this image.");
    EXPECT_EQ(ScanCount(), before);
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.rfind("Compiled PerVoxel", 0) == 0 && m.back() == '0'; }),
              1);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, PerVoxelLinkFailures,
    ::testing::Values(LinkFailure{kOne, {{"Input", "CT"}, {"Method", "Sine"}}},
                      LinkFailure{kOneArgument, {{"Input", "CT"}, {"Method", "Add"}, {"Calculation Argument", "1"}}},
                      LinkFailure{kTwo, {{"Input 1", "CT"}, {"Method", "Add"}, {"Input 2", "MR"}}}),
    [](const ::testing::TestParamInfo<LinkFailure>& info) {
        return std::string(info.index == 0 ? "OneTexture" : info.index == 1 ? "OneTextureOneArgument" : "TwoTextures");
    });

struct Refusal {
    const char* name;
    const char* filter;
    const char* firstInput;
    const char* secondInput;
    const char* message;
};
void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

class PerVoxelRefusals : public PerVoxelFilters, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PerVoxelRefusals, ComponentCountsShowTheMessageAndAddNothing) {
    const Refusal& r = GetParam();
    AddScan("CT", FirstValues());
    AddTwoComponentScan("Vectors");
    const std::size_t before = ScanCount();
    const String firstKey = r.filter == std::string(kTwo) ? "Input 1" : "Input";
    Run(r.filter, {{firstKey, r.firstInput}, {"Input 2", r.secondInput}, {"Method", "Add"}});
    ExpectMessage("Volume Dimensionality Error", r.message);
    EXPECT_EQ(ScanCount(), before);
}

constexpr const char* kMoreThanOne = "Unable to filter images of more than one component.";
constexpr const char* kNonMatching =
    "Unable to filter images of more than one component or with non-matching component counts.";

INSTANTIATE_TEST_SUITE_P(Inputs, PerVoxelRefusals,
                         ::testing::Values(Refusal{"OneTexture", kOne, "Vectors", "", kMoreThanOne},
                                           Refusal{"OneArgument", kOneArgument, "Vectors", "", kMoreThanOne},
                                           Refusal{"TwoComponentSecond", kTwo, "CT", "Vectors", kNonMatching},
                                           Refusal{"TwoComponentFirst", kTwo, "Vectors", "CT", kNonMatching},
                                           Refusal{"BothTwoComponents", kTwo, "Vectors", "Vectors", kNonMatching}),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(PerVoxelFilters, MissingInputsEndQuietly) {
    AddScan("CT", FirstValues());
    const std::size_t before = ScanCount();
    Run(kOne, {{"Input", "Nothing"}, {"Method", "Sine"}});
    Run(kOneArgument, {{"Input", "Nothing"}, {"Method", "Add"}});
    Run(kTwo, {{"Input 1", "Nothing"}, {"Method", "Add"}, {"Input 2", "CT"}});
    Run(kTwo, {{"Input 1", "CT"}, {"Method", "Add"}, {"Input 2", "Nothing"}});
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(ScanCount(), before);
}

}  // namespace
