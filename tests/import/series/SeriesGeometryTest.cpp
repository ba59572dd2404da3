// The geometry of a loaded series: which orientation wins when images
// disagree, where z spacing comes from, and the empty series.
#include <gtest/gtest.h>

#include "import/series/DirectionVote.h"
#include "import/support/SeriesVolumes.h"
#include "support/RawLogCapture.h"

using namespace importtest;

namespace {

// The matrices are stored row by row, and their columns are the image's row direction, its column
// direction and the normal. In Sagittal, elements 0, 3 and 6 are 0, 1, 0: the rows run along y.
constexpr ImportDicomImage::Matrix3 Axial{1, 0, 0, 0, 1, 0, 0, 0, 1};
// Rows along y, columns along -z: the normal is -x.
constexpr ImportDicomImage::Matrix3 Sagittal{0, 0, -1, 1, 0, 0, 0, -1, 0};
// Rows along x, columns along -z: the normal is +y.
constexpr ImportDicomImage::Matrix3 Coronal{1, 0, 0, 0, 0, 1, 0, -1, 0};

// Flattens ITK's matrix into the same row-by-row order as the constants, so that row 1, column 2
// lands at index 5 and the two can be compared directly.
ImportDicomImage::Matrix3 DirectionOf(const FloatVolume& volume) {
    ImportDicomImage::Matrix3 matrix{};
    for (unsigned int r = 0; r < 3; ++r)
        for (unsigned int c = 0; c < 3; ++c) matrix[r * 3 + c] = volume.GetDirection()(r, c);
    return matrix;
}

TEST(DirectionVote, MostImagesWin) {
    EXPECT_EQ(VoteDirection({Sagittal, Axial, Axial, Sagittal, Axial}), Axial);
}

// Elements are compared from index 0 and the smaller one wins. Sagittal starts with 0 against 1
// for the other two. Axial and Coronal agree through index 3 and differ at index 4, 1 against 0,
// so Coronal wins. The winner stands second in the first and last lists, so order of arrival does
// not decide.
TEST(DirectionVote, TieGoesToTheLexicographicallySmallerMatrix) {
    EXPECT_EQ(VoteDirection({Axial, Sagittal}), Sagittal);
    EXPECT_EQ(VoteDirection({Coronal, Coronal, Sagittal, Sagittal}), Sagittal);
    EXPECT_EQ(VoteDirection({Axial, Coronal}), Coronal);  // equal first element; the second decides
}

// The two outvoted images are left out altogether: five files give a depth of 3, with no empty
// slices in their place.
TEST(SeriesGeometry, ThreeAxialAndTwoSagittalGiveThreeAxialSlices) {
    const FloatVolume::Pointer volume = LoadFixture("series/axial3-sagittal2");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->GetLargestPossibleRegion().GetSize()[2], 3u);
    EXPECT_EQ(DirectionOf(*volume), Axial);
    EXPECT_DOUBLE_EQ(volume->GetSpacing()[2], 3.0);
}

TEST(SeriesGeometry, TwoAndTwoGoToTheLexicographicWinner) {
    const FloatVolume::Pointer volume = LoadFixture("series/coronal2-sagittal2");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->GetLargestPossibleRegion().GetSize()[2], 2u);
    EXPECT_EQ(DirectionOf(*volume), Sagittal);
}

// Images at one position have no distance between them, and a z spacing of 0 is not usable, so the
// first image supplies the 4.0. The repeats are not merged: all three remain as slices.
TEST(SeriesGeometry, RepeatedPositionsTakeZFromTheFirstImage) {
    const FloatVolume::Pointer volume = LoadFixture("series/repeated");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->GetLargestPossibleRegion().GetSize()[2], 3u);
    EXPECT_DOUBLE_EQ(volume->GetSpacing()[0], 0.5);
    EXPECT_DOUBLE_EQ(volume->GetSpacing()[2], 4.0);
}

// With distinct positions the distance between slices sets z, and the images' thickness has no
// say.
TEST(SeriesGeometry, SlicesFiveApartGiveZFiveWhateverTheirThickness) {
    const FloatVolume::Pointer volume = LoadFixture("series/five-apart");
    ASSERT_TRUE(volume);
    EXPECT_DOUBLE_EQ(volume->GetSpacing()[2], 5.0);
    EXPECT_DOUBLE_EQ(volume->GetSpacing()[0], 0.8);
}

// A single slice has no neighbour to measure a distance to, so z falls back to its thickness, 3.5.
// The in-plane spacings differ, 0.6 and 0.7, so swapped axes would show.
TEST(SeriesGeometry, OneImageGivesDepthOneAndItsThickness) {
    const FloatVolume::Pointer volume = LoadFixture("series/single");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->GetLargestPossibleRegion().GetSize(), (FloatVolume::SizeType{{16, 16, 1}}));
    EXPECT_DOUBLE_EQ(volume->GetSpacing()[0], 0.6);
    EXPECT_DOUBLE_EQ(volume->GetSpacing()[1], 0.7);
    EXPECT_DOUBLE_EQ(volume->GetSpacing()[2], 3.5);
    EXPECT_DOUBLE_EQ(volume->GetOrigin()[2], 7.0);
}

// Having no images is not treated as an error: the answer is empty as for a failed load, but
// without the "no image of the series could be loaded" line that a series of failing images gives.
TEST(SeriesGeometry, EmptySeriesAnswersEmptyAndLogsNothing) {
    auto series = std::make_shared<ImportDicomSeries>();
    const RawLogCapture log;
    EXPECT_FALSE(series->LoadVolume());
    EXPECT_TRUE(log.Messages().empty());
}

}  // namespace
