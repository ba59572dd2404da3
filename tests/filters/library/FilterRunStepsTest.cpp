// The steps every run shares, seen through the library's filters: the input
// lookup and its quiet endings, the rescaling of ITK results, the result's
// selection and placement, repeated results, and refused settings.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

#include "filters/support/FilterFixture.h"

namespace {

using FilterRunSteps = filtertest::FilterFixture;

constexpr glm::ivec3 kSize{4, 3, 2};

// Inputs are looked up by name, and two scans may bear the same one; the one added earlier wins.
TEST_F(FilterRunSteps, FirstOfTwoSameNamedVolumesIsTheInput) {
    const auto first = MakeVoxels("CT", kSize, Ramp(24, 23.0f));
    const auto second = MakeVoxels("CT", kSize, std::vector<float>(24, 0.5f));
    Scans()->AddVolume(first);
    Scans()->AddVolume(second);
    Run("Rescale Intensity", {{"Input", "CT"}, {"Output Minimum", "0.0"}, {"Output Maximum", "1.0"}});
    // The name has to match to the letter, with six decimals for each limit and the uneven spaces
    // around "to".
    const auto result = Result("CT (Threshold [0.000000to  1.000000])");
    ASSERT_NE(result, nullptr);
    // The second is constant: rescaling it would give no ramp.
    EXPECT_EQ(std::vector<float>(result->voxels.begin(), result->voxels.end()), Ramp(24, 23.0f));
}

// The two filters search different places: "Normalize" looks among the scans only, while "Copy"
// finds a volume that is held by the objects alone. For "Normalize" the grid is thus a missing
// input, which ends without a message.
TEST_F(FilterRunSteps, GridOnlyNameIsFoundByCopyNotByNormalize) {
    Objects()->AddVolume(MakeVoxels("Smudge Grid", kSize, Ramp(24, 23.0f)));
    Run("Normalize", {{"Input", "Smudge Grid"}, {"Add Alpha Channel", "1"}});
    EXPECT_EQ(ScanCount(), 0u);
    EXPECT_FALSE(box->IsShown());
    Run("Copy", {{"Input", "Smudge Grid"}});
    EXPECT_NE(Result("Smudge Grid (Copy)"), nullptr);
}

TEST_F(FilterRunSteps, MissingInputOrSceneEndsQuietly) {
    Scans()->AddVolume(MakeVoxels("CT", kSize, Ramp(24, 23.0f)));
    for (const char* filter : {"Copy", "Normalize", "Rescale Intensity"}) {
        Run(filter, {{"Input", "MR"}});
        // No "Input" entry at all, as opposed to a name that matches nothing in the line above.
        Run(filter, {});
    }
    // With no scene set the filters have nothing to search, even for a name that would be found
    // otherwise. The fixture's own scene has to go back in afterwards, since the global outlives
    // this loop.
    TheDataSynk.Set(nullptr);
    for (const char* filter : {"Copy", "Normalize", "Rescale Intensity"}) Run(filter, {{"Input", "CT"}});
    TheDataSynk.Set(synk);
    // The one scan is the input itself, so none of the nine runs added a result.
    EXPECT_EQ(ScanCount(), 1u);
    EXPECT_FALSE(box->IsShown());
}

struct RangeCase {
    const char* label;
    const char* minimum;
    const char* maximum;
    // What the result's first and last voxel should hold. The input is a rising ramp, so these are
    // its smallest and largest stored values.
    float storedFirst, storedLast;
};

// GoogleTest calls this to print the parameter; without it a failing case would be shown as the
// struct's raw bytes.
void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.label; }

class ItkResultRange : public filtertest::FilterFixture, public ::testing::WithParamInterface<RangeCase> {};

// The requested range need not be the stored one. 0 to 200 leaves the range 0 to 1 and is stored
// as 0 to 1; 0.2 to 0.9 lies within it and is wide enough to be kept; 0.4 to 0.6 lies within it
// too, but spans just 0.2 and is stretched to 0 to 1.
TEST_P(ItkResultRange, IsStoredRescaledOnlyOutsideZeroToOneOrWhenNarrow) {
    const RangeCase& c = GetParam();
    Scans()->AddVolume(MakeVoxels("CT", kSize, Ramp(24, 1.0f)));
    Run("Rescale Intensity", {{"Input", "CT"}, {"Output Minimum", c.minimum}, {"Output Maximum", c.maximum}});
    // Fetched through the selection because the result's name changes with the limits of each
    // case.
    const auto result = Scans()->GetSelected().lock();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->voxels.size(), 24u);
    // The limits pass through text and float arithmetic, so a value like 0.2 is compared with a
    // small tolerance.
    EXPECT_NEAR(result->voxels.front(), c.storedFirst, 1e-5);
    EXPECT_NEAR(result->voxels.back(), c.storedLast, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Ranges, ItkResultRange,
                         ::testing::Values(RangeCase{"ZeroTo200Rescaled", "0", "200", 0.0f, 1.0f},
                                           RangeCase{"WideInsideKept", "0.2", "0.9", 0.2f, 0.9f},
                                           RangeCase{"NarrowRescaled", "0.4", "0.6", 0.0f, 1.0f},
                                           RangeCase{"ZeroTo100Rescaled", "0", "100", 0.0f, 1.0f}),
                         [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.label); });

TEST_F(FilterRunSteps, ResultIsSelectedWithTheInputsTransformAndFixedMatrix) {
    const auto input = MakeVoxels("CT", kSize, Ramp(24, 23.0f));
    Scans()->AddVolume(input);
    // A second scan, so that the selection has something other than the input and its result to
    // land on.
    Scans()->AddVolume(MakeVoxels("MR", kSize, Ramp(24, 23.0f)));
    // The user moved and turned it: its transform follows its local placement.
    LocalPlacement moved;
    moved.rotation = glm::rotate(glm::dmat4(1.0), 0.3, glm::dvec3(1.0, 0.0, 0.0));
    moved.translation = glm::dvec4(3.0, -2.0, 7.5, 1.0);
    input->SetLocalPlacement(moved);
    input->RebuildTransform();
    const glm::dmat4 transform = input->GetTransform();
    ASSERT_NE(transform, glm::dmat4(1.0));
    // Turned about z, where the placement turns about x: the two matrices cannot be mistaken for
    // each other on the result.
    const glm::dmat4 fixed = glm::rotate(glm::dmat4(1.0), 0.5, glm::dvec3(0.0, 0.0, 1.0));
    input->SetFixedMatrix(fixed);
    Run("Normalize", {{"Input", "CT"}, {"Add Alpha Channel", "1"}});
    const auto result = Scans()->GetSelected().lock();
    ASSERT_NE(result, nullptr);
    // The volume was taken from the selection, so its name proves that the selected one is the
    // filter's result and not the input or "MR".
    EXPECT_EQ(result->name, "CT (Normalized)");
    EXPECT_EQ(result->GetTransform(), transform);
    EXPECT_EQ(result->GetFixedMatrix(), fixed);
}

TEST_F(FilterRunSteps, RepeatedRunGetsANumberedName) {
    Scans()->AddVolume(MakeVoxels("CT", kSize, Ramp(24, 23.0f)));
    // Each run starts from "CT" again, not from the previous result, so the same name is asked for
    // three times. Numbering begins with (2) at the second run.
    for (int i = 0; i < 3; ++i) Run("Normalize", {{"Input", "CT"}});
    EXPECT_NE(Result("CT (Normalized)"), nullptr);
    EXPECT_NE(Result("CT (Normalized) (2)"), nullptr);
    EXPECT_NE(Result("CT (Normalized) (3)"), nullptr);
}

TEST_F(FilterRunSteps, RescaleNamesItsResultWithBothValues) {
    Scans()->AddVolume(MakeVoxels("CT", kSize, Ramp(24, 23.0f)));
    Run("Rescale Intensity", {{"Input", "CT"}, {"Output Minimum", "0.0"}, {"Output Maximum", "1.0"}});
    EXPECT_NE(Result("CT (Threshold [0.000000to  1.000000])"), nullptr);
    // A limit that is no number counts as 0 here and the run goes on, as the 0.000000 in the name
    // shows.
    Run("Rescale Intensity", {{"Input", "CT"}, {"Output Minimum", "abc"}, {"Output Maximum", "0.75"}});
    EXPECT_NE(Result("CT (Threshold [0.000000to  0.750000])"), nullptr);
}

// A minimum of 5 above a maximum of 1 is refused by the filter during its run. The message is
// checked only for not being empty, as its wording is not this program's; the title is. The second
// run shows that a failed one leaves nothing behind that would stop the next.
TEST_F(FilterRunSteps, RefusedRescaleShowsFilterErrorAddsNothingAndTheNextRunWorks) {
    Scans()->AddVolume(MakeVoxels("CT", kSize, Ramp(24, 23.0f)));
    Run("Rescale Intensity", {{"Input", "CT"}, {"Output Minimum", "5"}, {"Output Maximum", "1"}});
    EXPECT_EQ(ScanCount(), 1u);
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->GetTitle(), "Filter Error");
    EXPECT_FALSE(box->GetMessage().empty());
    // Answers the message first, as a user would, before the next filter is started.
    box->OnButtonClick(MessageBoxForm::AnswerOK);
    Run("Rescale Intensity", {{"Input", "CT"}, {"Output Minimum", "0"}, {"Output Maximum", "1"}});
    EXPECT_EQ(ScanCount(), 2u);
}

// Works on plain text, so it needs neither the fixture nor a scene.
TEST(FilterErrorTexts, LeaveOutItksObjectAddresses) {
    EXPECT_EQ(WithoutObjectAddresses("itk::ERROR: RecursiveGaussianImageFilter(0x55d0c2a4b6e0): Sigma must be "
                                      "greater than zero."),
              "itk::ERROR: RecursiveGaussianImageFilter: Sigma must be greater than zero.");
    // Every address in the text goes, together with its brackets, and hex digits may be in either
    // case. The texts kept below each lack something: digits after "0x", valid hex digits, or the
    // closing bracket.
    EXPECT_EQ(WithoutObjectAddresses("A(0x1) and B(0xABCdef0)"), "A and B");
    // Not an address: kept.
    EXPECT_EQ(WithoutObjectAddresses("(0x) (0xZZ) (0x12"), "(0x) (0xZZ) (0x12");
}

TEST_F(FilterRunSteps, ScalarOnlyFilterRefusesAColourVolume) {
    // Three floats for each of the 24 voxels make 72.
    Scans()->AddVolume(MakeVoxels("RGB", kSize, std::vector<float>(72, 0.5f), GL_RGB32F));
    Run("Rescale Intensity", {{"Input", "RGB"}, {"Output Minimum", "0"}, {"Output Maximum", "1"}});
    EXPECT_EQ(ScanCount(), 1u);
    EXPECT_EQ(box->GetTitle(), "Volume Dimensionality Error");
    EXPECT_EQ(box->GetMessage(), "Unable to filter images of more than one component.");
}

}  // namespace
