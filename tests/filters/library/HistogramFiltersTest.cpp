// The histogram filters and the equalisation filter through their
// callbacks, as the filter task runs them: the histogram form made once and
// given each result, inputs found in the grid set, the bins as the form
// receives them, and the refusals with their messages.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "filters/kernels/HistogramEqualization.h"
#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"
#include "gl/compute/GLSLHistogram.h"
#include "volumeforms/histograms/HistogramForm.h"

namespace {

// Runs the histogram and equalisation filters by name on small volumes of 12 * 9 * 5 = 540 voxels,
// then checks what they leave behind: the bins held by the shared form, a message, or a new volume
// in the scans. The form is global, so it is cleared before and after each test; a null form at
// the end then shows that the filter never made one. The step volumes hold exact sixteenths, which
// lets expected bins and table entries be worked out from the voxel index.
constexpr glm::ivec3 kSize{12, 9, 5};

class HistogramFilters : public filtertest::FilterFixture {
protected:
    void SetUp() override {
        FilterFixture::SetUp();
        TheHistogramForm.Set(nullptr);
    }
    void TearDown() override {
        TheHistogramForm.Set(nullptr);
        FilterFixture::TearDown();
    }
    // Values k / 16 for k = 0..16 over the voxels, in the given set.
    BasicVolumeTexture::Pointer AddSteps(const char* name, const std::shared_ptr<VolumeTexture>& set,
                                         int period = 17) {
        std::vector<float> values(std::size_t(kSize.x * kSize.y * kSize.z));
        // With the default period, voxel 20 gets 20 % 17 = 3, so 3 / 16 = 0.1875. A period of 5
        // stops at 4 / 16 = 0.25.
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = float(int(i) % period) / 16.0f;
        const auto volume = MakeVoxels(name, kSize, values);
        // One level for each of the steps 0 to 16; the equalisation test builds its expected table
        // from the same 17 bins.
        volume->levelCount = 17;
        set->AddVolume(volume);
        // This is EXPECT because gtest's ASSERT macros return without a value and do not compile
        // in a function that returns a pointer.
        EXPECT_TRUE(volume->CreateGLTextures());
        return volume;
    }
    // Three floats a voxel, 1620 in all, as input for the filters that must refuse more than one
    // component.
    BasicVolumeTexture::Pointer AddColour(const char* name) {
        const auto colour = MakeVoxels(name, kSize, std::vector<float>(std::size_t(kSize.x * kSize.y * kSize.z) * 3, 0.5f),
                                       GL_RGB32F);
        Scans()->AddVolume(colour);
        EXPECT_TRUE(colour->CreateGLTextures());
        return colour;
    }
};

TEST_F(HistogramFilters, FormIsMadeOnceAndShowsEachRun) {
    AddSteps("CT", Scans());
    AddSteps("PET", Scans(), 5);
    Run("Histogram (Probability)", {{"Input", "CT"}, {"Bins", "256"}});
    const std::shared_ptr<HistogramForm> form = TheHistogramForm.Get();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->name, "HistogramForm");
    EXPECT_EQ(int(form->width), 536);
    EXPECT_EQ(int(form->height), 536);
    EXPECT_FALSE(form->IsHidden());
    EXPECT_EQ(form->GetHeldHistogram().size(), 256u);

    Run("Histogram (Probability)", {{"Input", "PET"}, {"Bins", "100"}});
    // Comparing the pointers shows that the second run reused the form; equal contents would not
    // prove that.
    EXPECT_EQ(TheHistogramForm.Get(), form);
    const Histogram second = form->GetHeldHistogram();
    ASSERT_EQ(second.size(), 100u);
    // PET holds 0 .. 4/16 only: nothing above bin int(0.25 * 99) = 24.
    for (std::size_t i = 25; i < second.size(); ++i) EXPECT_EQ(second[i][0], 0.0f) << "bin " << i;
    EXPECT_FALSE(box->IsShown());
}

// The 540 voxels spread over 17 steps as 32 each for steps 0 to 12 and 31 each for steps 13 to 16.
// Once the background is cleared, the bins in use should therefore hold 1 or 31 / 32.
TEST_F(HistogramFilters, BinsArriveWithoutBackgroundScaledToTheHighest) {
    const auto ct = AddSteps("CT", Scans());
    Run("Histogram (Probability)", {{"Input", "CT"}, {"Bins", "256"}});
    ASSERT_NE(TheHistogramForm.Get(), nullptr);
    const Histogram bins = TheHistogramForm.Get()->GetHeldHistogram();
    ASSERT_EQ(bins.size(), 256u);
    EXPECT_EQ(bins[0][0], 0.0f);
    float highest = 0.0f;
    for (const HistogramBin& bin : bins) {
        highest = std::max(highest, bin[0]);
        EXPECT_EQ(bin[1] + bin[2] + bin[3], 0.0f);
    }
    EXPECT_EQ(highest, 1.0f);
    // The same as the counts with bin 0 cleared and divided by the largest.
    GLSLHistogram histogram;
    std::vector<float> counts;
    // Flags of 0 ask for no scaling. The result has four floats a bin, with the count in the
    // first, hence the steps of 4 below.
    ASSERT_TRUE(histogram.Calculate(ct->GetTextureId(), counts, 256, 0));
    // Cleared before the maximum is taken, so that a large background cannot set the scale.
    counts[0] = 0.0f;
    float largest = 0.0f;
    for (std::size_t i = 0; i < counts.size(); i += 4) largest = std::max(largest, counts[i]);
    for (std::size_t i = 0; i < bins.size(); ++i) EXPECT_EQ(bins[i][0], counts[i * 4] / largest) << "bin " << i;
}

TEST_F(HistogramFilters, InputIsFoundInTheGridSet) {
    AddSteps("Grid Dose", Objects());
    Run("Histogram (Probability)", {{"Input", "Grid Dose"}, {"Bins", "64"}});
    ASSERT_NE(TheHistogramForm.Get(), nullptr);
    EXPECT_EQ(TheHistogramForm.Get()->GetHeldHistogram().size(), 64u);
}

// Neither filter may make the form or show a message when its input name matches no volume.
TEST_F(HistogramFilters, MissingInputEndsQuietly) {
    Run("Histogram (Probability)", {{"Input", "Nothing"}, {"Bins", "64"}});
    Run("Histogram (Joint Probability)", {{"Input 1", "Nothing"}, {"Input 2", "Nothing"}, {"Bins", "64"}});
    EXPECT_EQ(TheHistogramForm.Get(), nullptr);
    EXPECT_FALSE(box->IsShown());
}

TEST_F(HistogramFilters, BinsThatAreNoCountShowTheCopyError) {
    AddSteps("CT", Scans());
    // Text that is no number, zero and a negative count must all be refused alike, by both
    // filters.
    for (const char* bins : {"abc", "0", "-5"}) {
        Run("Histogram (Probability)", {{"Input", "CT"}, {"Bins", bins}});
        ExpectMessage("Volume Copy Error", "Unable to copy this image.");
        Run("Histogram (Joint Probability)", {{"Input 1", "CT"}, {"Input 2", "CT"}, {"Bins", bins}});
        ExpectMessage("Volume Copy Error", "Unable to copy this image.");
    }
    EXPECT_EQ(TheHistogramForm.Get(), nullptr);
}

TEST_F(HistogramFilters, JointHistogramGoesToTheSameForm) {
    AddSteps("CT", Scans());
    AddSteps("Grid Dose", Objects(), 9);
    // The form is made by the plain histogram first, so that the joint run has an existing one to
    // reuse.
    Run("Histogram (Probability)", {{"Input", "CT"}, {"Bins", "32"}});
    const std::shared_ptr<HistogramForm> form = TheHistogramForm.Get();
    ASSERT_NE(form, nullptr);
    Run("Histogram (Joint Probability)", {{"Input 1", "CT"}, {"Input 2", "Grid Dose"}, {"Bins", "16"}});
    EXPECT_EQ(TheHistogramForm.Get(), form);
    EXPECT_EQ(form->GetHeldSide(), 16);
    const std::vector<float> cells = form->GetHeldJointHistogram();
    // 16 bins for each of the two inputs make 16 * 16 cells.
    ASSERT_EQ(cells.size(), 256u);
    EXPECT_EQ(*std::max_element(cells.begin(), cells.end()), 1.0f);
    EXPECT_FALSE(box->IsShown());
}

TEST_F(HistogramFilters, JointHistogramRefusesAColourInput) {
    AddSteps("CT", Scans());
    AddColour("Photo");
    Run("Histogram (Joint Probability)", {{"Input 1", "CT"}, {"Input 2", "Photo"}, {"Bins", "16"}});
    ExpectMessage("Volume Copy Error", "Unable to copy this image.");
    EXPECT_EQ(TheHistogramForm.Get(), nullptr);
}

TEST_F(HistogramFilters, EqualisedVolumeIsAddedUnderItsName) {
    const auto ct = AddSteps("CT", Scans());
    // Counted after the input is added, so the difference is the filter's result alone.
    const std::size_t before = ScanCount();
    Run("Histogram Equalization", {{"Input", "CT"}});
    const auto result = Result("CT (Histogram Equalized)");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(ScanCount(), before + 1);
    EXPECT_EQ(Scans()->GetSelected().lock(), result);
    // Its voxels are the input's looked up in the table of the input's histogram.
    GLSLHistogram histogram;
    std::vector<float> counts;
    ASSERT_TRUE(histogram.Calculate(ct->GetTextureId(), counts, 17, HistogramFlags::NormalizeToMax));
    const std::vector<float> table = EqualizationTable(counts);
    const std::vector<float> values = kerneltest::ReadVolume(result, 1);
    ASSERT_EQ(values.size(), ct->voxels.size());
    // Sixteenths are exact in a float, so the product is the whole step and the cast loses
    // nothing: voxel 20 holds 0.1875, giving step 3 and table entry 3 * 4 = 12.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], table[std::size_t(int(ct->voxels[i] * 16.0f)) * 4]) << "voxel " << i;
    EXPECT_FALSE(box->IsShown());
}

TEST_F(HistogramFilters, EqualisationRefusesAColourVolume) {
    AddColour("Photo");
    const std::size_t before = ScanCount();
    Run("Histogram Equalization", {{"Input", "Photo"}});
    ExpectMessage("Volume Dimensionality Error", "Unable to filter images of more than one component.");
    // A refusal must leave no half-made volume in the set.
    EXPECT_EQ(ScanCount(), before);
}

}  // namespace
