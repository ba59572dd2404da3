// Slices where their files put them: the plan of planes for positions with
// gaps (and none for even ones, too few, two on one plane, or a hostile far
// position), and a series made from pydicom's CT_small with slices 6 to 10
// of 24 removed, loaded: 24 planes 5 mm apart, each remaining slice on its
// Image Position (Patient) within 0.1 mm and with the voxels the whole
// series has there, the five missing planes at the volume's least value,
// and the message for the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "import/series/SliceGaps.h"
#include "import/support/SeriesVolumes.h"
#include "support/PythonTool.h"

using namespace importtest;
namespace fs = std::filesystem;

namespace {

// Slices count from 1, and both ends of the skipped range are left out. With the defaults every i
// lies above skipLast, so nothing is skipped. Positions(-75.7, 5.0, 24, 6, 10) gives 19 values
// that jump from -55.7 (slice 5) to -25.7 (slice 11).
std::vector<double> Positions(double first, double step, int count, int skipFirst = 0, int skipLast = -1) {
    std::vector<double> positions;
    for (int i = 1; i <= count; ++i)
        if (i < skipFirst || i > skipLast) positions.push_back(first + step * (i - 1));
    return positions;
}

// Has the Python tool write a series of 24 slices into the folder and returns the paths of its
// files. An empty `skipped` leaves the series whole.
std::vector<String> CtSmallSeries(const fs::path& folder, const std::string& skipped) {
    const testsupport::ToolRun run =
        testsupport::RunPythonTool("ct_small_series.py", "'" + folder.string() + "' 24 " + skipped);
    // Not an ASSERT, which returns without a value and so cannot be used in a function that
    // returns one.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<String> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) files.push_back(String(entry.path().string()));
    // A directory iterator gives its entries in no specified order; sorting makes the filing order
    // the same on each run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(SliceGaps, EvenOrTooFewOrUnplaceablePositionsHaveNoPlan) {
    struct Case {
        const char* what;
        std::vector<double> positions;
    };
    // Each row rules out a plan for its own reason. Two slices give a single distance, with
    // nothing to compare it to. The step of 7.4 is 1.48 times the usual 5, nearer to one step than
    // to two. Equal positions would share a plane, the far position would ask for about a billion
    // planes at a step of 1, and 5 to 2 runs backwards.
    const std::vector<Case> cases = {
        {"even steps", Positions(-75.7, 5.0, 24)},
        {"two slices far apart", {0.0, 40.0}},
        {"steps a little uneven", {0.0, 5.0, 10.0, 17.4, 22.4}},
        {"two slices on one plane", {0.0, 5.0, 5.0, 10.0, 20.0}},
        {"a hostile position far away", {0.0, 1.0, 2.0, 3.0, 1e9}},
        {"positions out of order", {0.0, 5.0, 2.0, 30.0}},
    };
    for (const Case& c : cases) EXPECT_FALSE(PlanSliceGaps(c.positions)) << c.what;
}

TEST(SliceGaps, MissingSlicesLeaveTheirPlanesEmptyAndTheOthersInPlace) {
    const std::optional<SliceGapPlan> plan = PlanSliceGaps(Positions(-75.7, 5.0, 24, 6, 10));
    ASSERT_TRUE(plan);
    EXPECT_DOUBLE_EQ(plan->spacing, 5.0);
    EXPECT_EQ(plan->planes, 24u);
    EXPECT_EQ(plan->missing, 5u);
    // Entry i is the plane that the i-th remaining slice goes to. The sixth one lies at -25.7 mm,
    // and (-25.7 + 75.7) / 5 = 10, so planes 5 to 9 stay free.
    const std::vector<std::size_t> expected = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    EXPECT_EQ(plan->plane, expected);
    // The two positions are those of the slices that are there on either side of the gap, not of
    // the first and last missing ones.
    EXPECT_EQ(MissingSlicesMessage(*plan),
              "The series has 5 missing slices between -55.7 mm and -25.7 mm; they are shown empty.");

    // Two gaps: the message spans both.
    const std::optional<SliceGapPlan> two = PlanSliceGaps({0.0, 2.5, 5.0, 10.0, 12.5, 15.0, 22.5, 25.0});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->missing, 3u);
    EXPECT_EQ(two->plane, (std::vector<std::size_t>{0, 1, 2, 4, 5, 6, 9, 10}));
    EXPECT_EQ(MissingSlicesMessage(*two), "The series has 3 missing slices between 5.0 mm and 22.5 mm; they are shown empty.");
}

TEST(SliceGaps, ASeriesWithSlicesSixToTenRemovedLoadsThemEmptyAndTheRestInPlace) {
    ScratchFolder scratch("missing-slices");
    const DicomDirectory::Pointer whole = FiledDirectory(CtSmallSeries(scratch.Native("whole"), ""));
    const DicomDirectory::Pointer gapped = FiledDirectory(CtSmallSeries(scratch.Native("gapped"), "6-10"));
    const ImportDicomSeries::Pointer wholeSeries = OnlySeries(*whole);
    const ImportDicomSeries::Pointer gappedSeries = OnlySeries(*gapped);
    ASSERT_TRUE(wholeSeries && gappedSeries);
    ASSERT_EQ(gappedSeries->GetImages().size(), 19u);

    // Starts with a text so that the check below shows LoadVolume emptying the notice, not merely
    // leaving it alone.
    String wholeNotice = "unset";
    const FloatVolume::Pointer reference = wholeSeries->LoadVolume(&wholeNotice);
    String notice;
    const FloatVolume::Pointer volume = gappedSeries->LoadVolume(&notice);
    ASSERT_TRUE(reference && volume);
    EXPECT_EQ(wholeNotice, "") << "a whole series has nothing to tell";
    EXPECT_EQ(notice, "The series has 5 missing slices between -55.7 mm and -25.7 mm; they are shown empty.");

    const auto size = volume->GetLargestPossibleRegion().GetSize();
    ASSERT_EQ(size[0], 128u);
    ASSERT_EQ(size[1], 128u);
    ASSERT_EQ(size[2], 24u);
    EXPECT_NEAR(volume->GetSpacing()[2], 5.0, 1e-6);
    const std::size_t plane = 128 * 128;
    const float* voxels = volume->GetBufferPointer();
    const float* expected = reference->GetBufferPointer();
    // Taken over the whole volume, the empty planes included; the end of the test therefore
    // compares it with the slices that are there.
    const float least = *std::min_element(voxels, voxels + plane * 24);
    for (int instance = 1; instance <= 24; ++instance) {
        const std::size_t k = std::size_t(instance - 1);
        const bool missing = instance >= 6 && instance <= 10;
        // The first voxel of plane k, whose centre is what Image Position (Patient) gives in
        // DICOM.
        FloatVolume::IndexType index{{0, 0, FloatVolume::IndexValueType(k)}};
        FloatVolume::PointType where;
        volume->TransformIndexToPhysicalPoint(index, where);
        if (!missing) {
            // The file's own Image Position (Patient).
            EXPECT_NEAR(where[0], -158.1358, 0.1) << instance;
            EXPECT_NEAR(where[1], -179.0358, 0.1) << instance;
            EXPECT_NEAR(where[2], -75.7 + 5.0 * (instance - 1), 0.1) << instance;
            // Compared exactly with the same plane of the whole series: a slice put one plane off
            // would show here even if the geometry were right.
            EXPECT_TRUE(std::equal(voxels + k * plane, voxels + (k + 1) * plane, expected + k * plane))
                << "slice " << instance << " has its own voxels";
        } else {
            EXPECT_TRUE(std::all_of(voxels + k * plane, voxels + (k + 1) * plane, [&](float v) { return v == least; }))
                << "plane " << instance << " is empty";
        }
    }
    // Empty is the least value of the slices that are there.
    float keptLeast = expected[0];
    // The removed slices are left out because the whole series may hold a lower value in them.
    // Without this comparison a filling value below all the data would pass, as it would be the
    // least value of the volume itself. The starting value, expected[0], belongs to slice 1, which
    // is kept.
    for (int instance = 1; instance <= 24; ++instance)
        if (instance < 6 || instance > 10) {
            const std::size_t k = std::size_t(instance - 1);
            keptLeast = std::min(keptLeast, *std::min_element(expected + k * plane, expected + (k + 1) * plane));
        }
    EXPECT_EQ(least, keptLeast);
}
