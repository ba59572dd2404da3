// "Gradient Vector Flow" and "Gradient Vector Flow Snake" through their
// callbacks: the results, the refused counts and component counts with
// their messages, and a flow that starts from its own Sobel field while a
// "Gradients" result of the same input lives.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filters/kernels/GLSLGradient.h"
#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"

namespace {

using kerneltest::IndexOf;

constexpr glm::ivec3 kSize = filtertest::kBallSize;

class FlowFilters : public filtertest::FilterFixture {
protected:
    // The reference for the flow: runs the Sobel kernel directly on the input, without the
    // filter's callback, so no name lookup or scan list can affect it.
    static std::vector<float> SobelOf(const BasicVolumeTexture::Pointer& input) {
        const auto field = kerneltest::EmptyLike(input, "Sobel", GL_RGBA32F);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(GLSLGradient::Instance().RunSobel(input, field));
        return kerneltest::ReadVolume(field, 4);
    }
};

TEST_F(FlowFilters, FlowWithNoNoiseEstimateIsTheSobelFieldEvenBesideALiveGradientsResult) {
    const auto ct = AddBall("CT");
    // Its name is the one the flow's gradient field would take.
    Run("Gradient", {{"Input", "CT"}, {"Method", "Central Differences"}});
    ASSERT_NE(Result("CT Gradients"), nullptr);
    // Includes "CT" and its gradients. One more afterwards means that the flow alone was added,
    // and that the Sobel field it starts from was not left among the scans.
    const std::size_t before = ScanCount();
    Run("Gradient Vector Flow", {{"Input", "CT"}, {"Number of Iterations", "3"}, {"Noise Estimate", "0"}});
    const auto flow = Result("CT Gradient Vector Flow");
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(ScanCount(), before + 1);
    const std::vector<float> values = kerneltest::ReadVolume(flow, 4);
    // With a noise estimate of 0 the three iterations must leave the starting field as it is, so
    // the match is exact. The live "CT Gradients" was made by central differences, so a flow that
    // picked it up by name would start from another field and fail here.
    EXPECT_EQ(values, SobelOf(ct));
    // Two fields of zeros would be equal as well; this makes sure there is something to compare.
    EXPECT_GT(*std::max_element(values.begin(), values.end()), 0.1f);
}

// Holds the present result in place: with the same noise estimate, the second iteration changes no
// value. The comparison has no tolerance, so a kernel change that lets later iterations alter the
// field fails here.
TEST_F(FlowFilters, TwoIterationsGiveTheResultOfOne) {
    AddBall("CT");
    Run("Gradient Vector Flow", {{"Input", "CT"}, {"Number of Iterations", "1"}, {"Noise Estimate", "0.1"}});
    Run("Gradient Vector Flow", {{"Input", "CT"}, {"Number of Iterations", "2"}, {"Noise Estimate", "0.1"}});
    const auto one = Result("CT Gradient Vector Flow");
    const auto two = Result("CT Gradient Vector Flow (2)");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(kerneltest::ReadVolume(two, 4), kerneltest::ReadVolume(one, 4));
}

class FlowCounts : public FlowFilters, public ::testing::WithParamInterface<const char*> {};

// "abc" ends in the same refusal as 0 and -1. The noise estimate is valid throughout, which leaves
// the count as the cause.
TEST_P(FlowCounts, CountBelowOneShowsTheMessageAndAddsNothing) {
    AddBall("CT");
    const std::size_t before = ScanCount();
    Run("Gradient Vector Flow", {{"Input", "CT"}, {"Number of Iterations", GetParam()}, {"Noise Estimate", "0.05"}});
    ExpectMessage("Gradient Calculation Error", "Unable to calculate the gradient vector flow of this image.");
    EXPECT_EQ(ScanCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Texts, FlowCounts, ::testing::Values("0", "-1", "abc"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Picked by index, so these names have to follow the order of the
                             // values above; "-1" itself is not allowed in a test name.
                             return info.index == 0 ? std::string("Zero")
                                                    : info.index == 1 ? std::string("MinusOne") : std::string("NotANumber");
                         });

// The snake takes the flow's four-channel result as its input. Its suffix goes after the flow's,
// which gives the doubled name looked up below.
TEST_F(FlowFilters, SnakeOfAFlowResultIsAddedWithTheDisplacements) {
    AddBall("CT");
    Run("Gradient Vector Flow", {{"Input", "CT"}, {"Number of Iterations", "1"}, {"Noise Estimate", "0.1"}});
    const std::size_t before = ScanCount();
    Run("Gradient Vector Flow Snake", {{"Input", "CT Gradient Vector Flow"}});
    const auto snake = Result("CT Gradient Vector Flow Gradient Vector Flow Snake");
    ASSERT_NE(snake, nullptr);
    EXPECT_EQ(ScanCount(), before + 1);
    const std::vector<float> values = kerneltest::ReadVolume(snake, 4);
    // Points near the ball's surface move; the length channel is the move's length.
    EXPECT_GT(*std::max_element(values.begin(), values.end()), 0.5f);
    // Four floats per voxel: the move in x, y and z, then its length. A move of (0.3, 0.4, 0) has
    // to store 0.5 in the fourth. Dividing the index by 4 prints the voxel's number on failure.
    for (std::size_t i = 0; i < values.size(); i += 4)
        EXPECT_NEAR(values[i + 3], glm::length(glm::vec3(values[i], values[i + 1], values[i + 2])), 1e-5) << i / 4;
}

struct Refusal {
    const char* filter;
    // Chooses the input with the wrong number of components for the filter: the four-channel
    // gradients when true, the plain one-component ball when false.
    bool vectorInput;
    const char* message;
};
void PrintTo(const Refusal& r, std::ostream* out) { *out << r.filter; }

class FlowRefusals : public FlowFilters, public ::testing::WithParamInterface<Refusal> {};

// The flow wants one component and the snake four, so each is given the kind of volume that suits
// the other.
TEST_P(FlowRefusals, WrongComponentCountShowsTheMessageAndAddsNothing) {
    const Refusal r = GetParam();
    AddBall("CT");
    if (r.vectorInput) Run("Gradient", {{"Input", "CT"}});
    const char* input = r.vectorInput ? "CT Gradients" : "CT";
    // Counted once the input is complete, so the gradient run of the vector case does not look
    // like an added result.
    const std::size_t before = ScanCount();
    // Both filters get the same settings. The count and the noise estimate are ones the flow
    // accepts, so its refusal must come from the components.
    Run(r.filter, {{"Input", input}, {"Number of Iterations", "1"}, {"Noise Estimate", "0.05"}});
    ExpectMessage("Volume Dimensionality Error", r.message);
    EXPECT_EQ(ScanCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Filters, FlowRefusals,
                         ::testing::Values(Refusal{"Gradient Vector Flow", true,
                                                   "Unable to filter image of two or more components."},
                                           Refusal{"Gradient Vector Flow Snake", false,
                                                   "Unable to filter image of less than four components."}),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return info.index == 0 ? std::string("Flow") : std::string("Snake");
                         });

// Only the input is named; the iteration count is left out, yet no message about it appears, since
// the run ends at the lookup.
TEST_F(FlowFilters, MissingInputEndsQuietly) {
    const std::size_t before = ScanCount();
    Run("Gradient Vector Flow", {{"Input", "Nothing"}});
    Run("Gradient Vector Flow Snake", {{"Input", "Nothing"}});
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(ScanCount(), before);
}

}  // namespace
