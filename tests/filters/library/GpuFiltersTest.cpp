// The GPU filters through their callbacks, as the filter task runs them:
// results named, made, drawn and added like loaded volumes, repeated runs,
// the chain gradient -> non-maximum suppression -> hysteresis on results
// whose values live on the card, and the refusals with their messages.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"
#include "gl/textures/GLFormats.h"

namespace {

using kerneltest::IndexOf;

// ReadMask sizes its buffer from this, so it fits volumes of the ball's size only.
constexpr glm::ivec3 kSize = filtertest::kBallSize;

class GpuFilters : public filtertest::FilterFixture {
protected:
    static std::vector<std::uint8_t> ReadMask(const BasicVolumeTexture& volume) {
        // A mask holds 0 or 255. The filler 77 is neither, so a read that GL refuses fails the
        // comparison at every voxel.
        std::vector<std::uint8_t> mask(std::size_t(kSize.x * kSize.y * kSize.z), 77);
        // Shader writes to images are not ordered before a later read by themselves; without the
        // barrier the read could return the mask as it was before.
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
        // One byte per voxel. With GL's default pack alignment of 4 the rows follow one another
        // without gaps only as long as kSize.x is a multiple of 4.
        glGetTextureImage(volume.GetMaskTextureId(), 0, GL_RED, GL_UNSIGNED_BYTE, GLsizei(mask.size()), mask.data());
        return mask;
    }
};

TEST_F(GpuFilters, GradientResultIsAddedWithItsValuesPlacementAndSelection) {
    const auto ct = AddBall("CT");
    LocalPlacement moved;
    moved.translation = glm::dvec4(1.0, 2.0, 3.0, 1.0);
    ct->SetLocalPlacement(moved);
    ct->RebuildTransform();
    // Scaled, where the transform is translated, so a result that swapped the two matrices would
    // not match.
    ct->SetFixedMatrix(glm::scale(glm::dmat4(1.0), glm::dvec3(2.0)));
    const std::size_t before = ScanCount();
    Run("Gradient", {{"Input", "CT"}, {"Method", "Sobel Kernel (3x3x3)"}});
    const auto gradients = Result("CT Gradients");
    ASSERT_NE(gradients, nullptr);
    EXPECT_EQ(ScanCount(), before + 1);
    EXPECT_EQ(Scans()->GetSelected().lock(), gradients);
    EXPECT_EQ(gradients->GetTransform(), ct->GetTransform());
    EXPECT_EQ(gradients->GetFixedMatrix(), ct->GetFixedMatrix());
    EXPECT_EQ(GL::GetTextureInternalFormat(gradients->GetTextureId()), GLenum(GL_RGBA32F));
    const std::vector<float> onCard = kerneltest::ReadVolume(gradients, 4);
    // The result's voxels hold all four channels as read back from the card, and GL_RGBA32F loses
    // nothing on the way, so the match is exact.
    EXPECT_EQ(std::vector<float>(gradients->voxels.begin(), gradients->voxels.end()), onCard);
    EXPECT_GT(*std::max_element(onCard.begin(), onCard.end()), 0.5f);
}

// The first result is kept while the second is made. Equal values in two different textures show
// that the second run wrote its own field in full.
TEST_F(GpuFilters, SecondRunGetsANumberedNameWithItsOwnData) {
    AddBall("CT");
    Run("Gradient", {{"Input", "CT"}, {"Method", "Central Differences"}});
    Run("Gradient", {{"Input", "CT"}, {"Method", "Central Differences"}});
    const auto first = Result("CT Gradients");
    const auto second = Result("CT Gradients (2)");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->GetTextureId(), second->GetTextureId());
    const std::vector<float> values = kerneltest::ReadVolume(second, 4);
    EXPECT_EQ(values, kerneltest::ReadVolume(first, 4));
    // Guards the line above, which two empty fields would satisfy too.
    EXPECT_NE(values, std::vector<float>(values.size(), 0.0f));
}

TEST_F(GpuFilters, MagnitudeResultsMaskAndOctreeFollowItsWrittenValues) {
    AddBall("CT");
    Run("Gradient", {{"Input", "CT"}, {"Method", "Central Differences"}});
    Run("Gradient Magnitude", {{"Input", "CT Gradients"}});
    const auto magnitude = Result("CT Gradients Gradient Magnitude");
    ASSERT_NE(magnitude, nullptr);
    const std::vector<float> values = kerneltest::ReadVolume(magnitude, 1);
    const std::vector<std::uint8_t> mask = ReadMask(*magnitude);
    std::size_t shown = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Both limits belong to the shown range. With thresholds of 0.2 and 0.8, a voxel of
        // exactly 0.2 has 255 in the mask and one of 0.1 has 0.
        const bool within = values[i] >= magnitude->lowerThreshold && values[i] <= magnitude->upperThreshold;
        EXPECT_EQ(mask[i], within ? 255 : 0) << i;
        shown += within ? 1 : 0;
    }
    EXPECT_GT(shown, 0u);
    // Together with the line above: some voxels are shown and some hidden. A mask that was all of
    // one kind would make the loop's check worth little.
    EXPECT_LT(shown, values.size());
    // The octree keeps the blocks the shell passes through.
    std::lock_guard guard(magnitude->GetOctree().Lock());
    EXPECT_FALSE(magnitude->GetOctree().VisibleBoxes(4).empty());
}

TEST_F(GpuFilters, HysteresisOfACardOnlySuppressionResultKeepsTheBallsEdge) {
    AddBall("CT");
    Run("Gradient", {{"Input", "CT"}, {"Method", "Central Differences"}});
    // Suppression needs the four-channel gradients and gives a one-component volume, which is the
    // kind hysteresis accepts; the three runs only work in this order.
    Run("Non-Maximal Suppression", {{"Input", "CT Gradients"}});
    const auto suppressed = Result("CT Gradients Non-Max Suppressed");
    ASSERT_NE(suppressed, nullptr);
    // As a result whose read-back has not come: only the card has values.
    suppressed->voxels.clear();
    Run("Hysteresis Thresholding", {{"Input", "CT Gradients Non-Max Suppressed"},
                                    {"Number of Iterations", "512"},
                                    {"Lower Threshold", "0.1"},
                                    {"Upper Threshold", "0.4"}});
    const auto edges = Result("CT Gradients Non-Max Suppressed Hysteresis");
    ASSERT_NE(edges, nullptr);
    const std::vector<float> values = kerneltest::ReadVolume(edges, 1);
    // Edge voxels are marked with exactly 1. A lower bound is checked rather than an exact number,
    // which would tie the test to the ball's shape.
    EXPECT_GT(std::count(values.begin(), values.end(), 1.0f), 20);
}

// A lower threshold of 0 runs the passes on the card over a working copy,
// which must be filled from the card: from the empty voxels it would hold
// no seeds, and nothing would grow.
TEST_F(GpuFilters, HysteresisPassesOnACardOnlyResultStartFromItsValues) {
    AddBall("CT");
    Run("Gradient", {{"Input", "CT"}, {"Method", "Central Differences"}});
    Run("Non-Maximal Suppression", {{"Input", "CT Gradients"}});
    const auto suppressed = Result("CT Gradients Non-Max Suppressed");
    ASSERT_NE(suppressed, nullptr);
    suppressed->voxels.clear();
    // A lower limit of 0 lets growth pass through any voxel, starting at those the upper limit of
    // 0.4 lets in. The count has to be large enough for growth to cross the whole grid; with too
    // few passes the far corners would stay unmarked.
    Run("Hysteresis Thresholding", {{"Input", "CT Gradients Non-Max Suppressed"},
                                    {"Number of Iterations", "512"},
                                    {"Lower Threshold", "0.0"},
                                    {"Upper Threshold", "0.4"}});
    const auto edges = Result("CT Gradients Non-Max Suppressed Hysteresis");
    ASSERT_NE(edges, nullptr);
    const std::vector<float> values = kerneltest::ReadVolume(edges, 1);
    // Every voxel lies at or above 0, so growth from the edge reaches all.
    EXPECT_EQ(values, std::vector<float>(values.size(), 1.0f));
}

struct Refusal {
    const char* filter;
    bool vectorInput;
    const char* caption;
    // Compared to the letter, including "component" against "components" in the wordings for too
    // few channels, so the texts cannot be merged into one.
    const char* message;
};
void PrintTo(const Refusal& r, std::ostream* out) { *out << r.filter; }

class GpuFilterRefusals : public GpuFilters, public ::testing::WithParamInterface<Refusal> {};

TEST_P(GpuFilterRefusals, WrongComponentCountShowsTheMessageAndAddsNothing) {
    const Refusal r = GetParam();
    // Either way the input is called "CT Gradients". In one case it is the real four-channel
    // result of a gradient run, in the other a one-component ball added under that name, so one
    // Run call serves both.
    if (r.vectorInput) {
        AddBall("CT");
        Run("Gradient", {{"Input", "CT"}});
    } else {
        AddBall("CT Gradients");
    }
    const std::size_t before = ScanCount();
    // A count of 3 is valid, so hysteresis cannot refuse for its count before the components are
    // looked at.
    Run(r.filter, {{"Input", "CT Gradients"}, {"Number of Iterations", "3"}});
    ExpectMessage(r.caption, r.message);
    EXPECT_EQ(ScanCount(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, GpuFilterRefusals,
    ::testing::Values(
        Refusal{"Gradient", true, "Volume Dimensionality Error", "Unable to filter images of more than one component."},
        Refusal{"Gradient Magnitude", false, "Volume Dimensionality Error",
                "Unable to filter images of less than four component."},
        Refusal{"Non-Maximal Suppression", false, "Volume Dimensionality Error",
                "Unable to filter images of less than four components."},
        Refusal{"Hysteresis Thresholding", true, "Volume Dimensionality Error",
                "Unable to filter images of more than one component."}),
    [](const ::testing::TestParamInfo<Refusal>& info) {
        // Spaces and hyphens are not allowed in test names, so everything but letters and digits
        // is dropped: "Non-Maximal Suppression" becomes "NonMaximalSuppression". The cast matters
        // because isalnum is undefined for negative char values.
        std::string name = info.param.filter;
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }),
                   name.end());
        return name;
    });

class HysteresisCounts : public GpuFilters, public ::testing::WithParamInterface<const char*> {};

TEST_P(HysteresisCounts, CountBelowOneShowsTheMessageAndAddsNothing) {
    AddBall("CT");
    const std::size_t before = ScanCount();
    // The ball has one component, so it passes that check, and the count is what gets refused. The
    // thresholds are left out, as the run does not get as far as using them.
    Run("Hysteresis Thresholding", {{"Input", "CT"}, {"Number of Iterations", GetParam()}});
    ExpectMessage("Gradient Calculation Error", "Unable to calculate the hysteresis of this image.");
    EXPECT_EQ(ScanCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Texts, HysteresisCounts, ::testing::Values("0", "-1", "abc"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Follows the order of the values above; a text added there needs a
                             // branch of its own here, or its name would repeat "NotANumber", and
                             // test names must be unique.
                             return info.index == 0 ? std::string("Zero")
                                                    : info.index == 1 ? std::string("MinusOne") : std::string("NotANumber");
                         });

TEST_F(GpuFilters, MissingInputEndsQuietly) {
    const std::size_t before = ScanCount();
    // All four filters share this ending: a name that matches nothing stops the run before
    // components or counts are checked, so even hysteresis without a count shows no message.
    for (const char* filter : {"Gradient", "Gradient Magnitude", "Non-Maximal Suppression", "Hysteresis Thresholding"})
        Run(filter, {{"Input", "Nothing"}});
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(ScanCount(), before);
}

}  // namespace
