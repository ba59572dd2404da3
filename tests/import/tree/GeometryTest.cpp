// Reading an image's geometry from its data set: spacing, rounding, the
// slice normal and location, frame count, and files without a picture size.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "import/support/DicomFixtures.h"

using namespace importtest;

namespace {

// Builds data sets in memory, hands them to an ImportDicomImage through ImageOf, and compares what
// the image derives from them with values worked out by hand. Spacing runs from a table: the
// TEST_P body turns a SpacingCase into a data set, and the case's name becomes the test's name.
// Single tests cover direction, position, counts and a missing picture size. Several of them call
// the getters straight after SetDataset, so they also pin that no ReadGeometry call is needed in
// between. The closing test moves up to a series, whose multi-frame answer follows from the frame
// counts of its images.
ImportDicomImage::Pointer ImageOf(const std::shared_ptr<DcmDataset>& dataset) {
    auto image = std::make_shared<ImportDicomImage>();
    image->SetDataset(nullptr, dataset, "in-memory");
    return image;
}

// The two text fields without a null form are passed to MakeDataset in any case, so a missing
// value is written there as "". The expected spacing is in x, y, z order, while pixelSpacing keeps
// the file's order with the row spacing first.
struct SpacingCase {
    const char* name;
    const char* pixelSpacing;
    const char* sliceThickness;  // null: absent
    const char* gridFrameOffsets;
    ImportDicomImage::Vector3 spacing;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SpacingCase; without it a failure would print the struct as raw bytes.
void PrintTo(const SpacingCase& c, std::ostream* out) { *out << c.name; }

class SpacingTable : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(SpacingTable, GivesXYAndZ) {
    const SpacingCase& c = GetParam();
    // Rows and columns differ so that a swap of the two shows in the size check below.
    auto dataset = MakeDataset({{DicomTags::Rows, "4"}, {DicomTags::Columns, "6"}, {DicomTags::PixelSpacing, c.pixelSpacing},
                                {DicomTags::GridFrameOffsetVector, c.gridFrameOffsets}});
    // Leaving the tag out and writing "0" are different inputs, and the table has a case for both;
    // in both, z comes from the frame offsets.
    if (c.sliceThickness) dataset->putAndInsertString(DCM_SliceThickness, c.sliceThickness);
    const ImportDicomImage::Pointer image = ImageOf(dataset);
    const ImportDicomImage::Vector3 spacing = image->GetSpacing();
    EXPECT_DOUBLE_EQ(spacing[0], c.spacing[0]);
    EXPECT_DOUBLE_EQ(spacing[1], c.spacing[1]);
    EXPECT_DOUBLE_EQ(spacing[2], c.spacing[2]);
    // Columns come first, then rows. The depth stays 1 even for the case with three grid frame
    // offsets, "0\\2.5\\5".
    EXPECT_EQ(image->GetSize(), (std::array<std::uint64_t, 3>{6, 4, 1}));
}

// Z is the slice thickness if that is not zero, else the step between neighbouring frame offsets:
// "-3\\-1" gives -1 - (-3) = 2. A lone offset has nothing to be subtracted from, and an unreadable
// one is not taken as 0, which would have made "x\\2" give 2; both leave z at 0. Rounding applies
// to all three axes: 0.123456 becomes 0.1235 and a thickness of 1.00004 becomes 1.
const SpacingCase SpacingCases[] = {
    {"PixelSpacingGivesRowSpacingAsY", "0.5\\0.8", "2", "", {0.8, 0.5, 2.0}},
    {"GridFrameOffsetsGiveZWithoutSliceThickness", "1\\1", nullptr, "0\\2.5\\5", {1.0, 1.0, 2.5}},
    {"ZeroSliceThicknessTakesGridFrameOffsets", "1\\1", "0", "-3\\-1", {1.0, 1.0, 2.0}},
    {"OneGridFrameOffsetLeavesZAtZero", "1\\1", nullptr, "7", {1.0, 1.0, 0.0}},
    {"NonNumericFirstOffsetLeavesZAtZero", "1\\1", nullptr, "x\\2", {1.0, 1.0, 0.0}},
    {"SpacingRoundsToFourDecimals", "0.123456\\0.98761", "1.00004", "", {0.9876, 0.1235, 1.0}},
    {"MissingSpacingReadsZero", "", nullptr, "", {0.0, 0.0, 0.0}},
};

// The case name ends up in the test name, so it must be unique in the table and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Geometry, SpacingTable, ::testing::ValuesIn(SpacingCases),
                         [](const ::testing::TestParamInfo<SpacingCase>& info) { return info.param.name; });

TEST(Geometry, ObliqueOrientationGivesTheCrossProductOfTheRoundedDirections) {
    const ImportDicomImage::Pointer image = ImageOf(MakeDataset({{DicomTags::Rows, "2"},
                                                                 {DicomTags::Columns, "2"},
                                                                 {DicomTags::ImagePositionPatient, "1\\2\\3"},
                                                                 {DicomTags::ImageOrientationPatient,
                                                                  "0.600001\\0.8\\0\\-0.48\\0.36\\0.80004"}}));
    // The nine values are stored row by row with the directions as columns: 0, 3, 6 hold the row
    // direction, 1, 4, 7 the column direction and 2, 5, 8 the normal.
    const ImportDicomImage::Matrix3 d = image->GetDirection();
    const double row[3] = {0.6, 0.8, 0.0}, column[3] = {-0.48, 0.36, 0.8};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_DOUBLE_EQ(d[axis * 3 + 0], row[axis]) << axis;
        EXPECT_DOUBLE_EQ(d[axis * 3 + 1], column[axis]) << axis;
    }
    // Works out to (0.64, -0.48, 0.6). The products are spelled out so that the expected values
    // carry the same floating-point error as a computed cross product.
    const double normal[3] = {0.8 * 0.8 - 0.36 * 0.0, 0.0 * -0.48 - 0.6 * 0.8, 0.6 * 0.36 - -0.48 * 0.8};
    EXPECT_DOUBLE_EQ(d[2], normal[0]);
    EXPECT_DOUBLE_EQ(d[5], normal[1]);
    EXPECT_DOUBLE_EQ(d[8], normal[2]);
    // Added up axis by axis, a float after each addition.
    float location = 0.0f;
    // The location is the position projected on the normal: 1 * 0.64 - 2 * 0.48 + 3 * 0.6, about
    // 1.48. The check below is exact, so the rounding to float has to happen at the same steps;
    // one rounding at the end could differ in the last bit.
    location = float(double(location) + 1.0 * normal[0]);
    location = float(double(location) + 2.0 * normal[1]);
    location = float(double(location) + 3.0 * normal[2]);
    EXPECT_EQ(image->GetSliceLocation(), location);
}

TEST(Geometry, PositionRoundsToFourDecimals) {
    const ImportDicomImage::Pointer image = ImageOf(MakeDataset({{DicomTags::Rows, "2"},
                                                                 {DicomTags::Columns, "2"},
                                                                 {DicomTags::ImagePositionPatient, "10.12345\\-3.00004\\7"},
                                                                 {DicomTags::ImageOrientationPatient, "1\\0\\0\\0\\1\\0"}}));
    const ImportDicomImage::Vector3 position = image->GetPosition();
    EXPECT_DOUBLE_EQ(position[0], 10.1235);
    EXPECT_DOUBLE_EQ(position[1], -3.0);
    EXPECT_DOUBLE_EQ(position[2], 7.0);
    // The directions are the x and y axes, so the normal is (0, 0, 1) and the location is simply
    // z.
    EXPECT_EQ(image->GetSliceLocation(), 7.0f);
}

TEST(Geometry, NumbersAndCountsOfTheFile) {
    const ImportDicomImage::Pointer framed = ImageOf(MakeDataset({{DicomTags::Rows, "2"},
                                                                  {DicomTags::Columns, "2"},
                                                                  {DicomTags::NumberOfFrames, "3"},
                                                                  {DicomTags::AcquisitionNumber, "-4"},
                                                                  {DicomTags::InstanceNumber, "12"}}));
    EXPECT_EQ(framed->GetFrameCount(), 3);
    EXPECT_EQ(framed->GetAcquisitionNumber(), -4);
    EXPECT_EQ(framed->GetInstanceNumber(), 12);
    const ImportDicomImage::Pointer plain = ImageOf(MakeDataset({{DicomTags::Rows, "2"}, {DicomTags::Columns, "2"}}));
    // A picture without a frame count tag counts as one frame, whereas missing acquisition and
    // instance numbers read as 0.
    EXPECT_EQ(plain->GetFrameCount(), 1);
    EXPECT_EQ(plain->GetAcquisitionNumber(), 0);
    EXPECT_EQ(plain->GetInstanceNumber(), 0);
}

// Rows is the missing tag here. The size still reports the columns it found, but the spacing and
// location stay at zero although their tags are present, and the frame count is 0 rather than the
// 1 of a plain picture.
TEST(Geometry, FileWithoutRowsOrColumnsHasNoGeometry) {
    const ImportDicomImage::Pointer image = ImageOf(MakeDataset({{DicomTags::Columns, "2"},
                                                                 {DicomTags::PixelSpacing, "1\\1"},
                                                                 {DicomTags::ImagePositionPatient, "1\\2\\3"},
                                                                 {DicomTags::ImageOrientationPatient, "1\\0\\0\\0\\1\\0"}}));
    EXPECT_FALSE(image->ReadGeometry());
    EXPECT_EQ(image->GetSize(), (std::array<std::uint64_t, 3>{2, 0, 1}));
    EXPECT_EQ(image->GetSpacing(), (ImportDicomImage::Vector3{0, 0, 0}));
    EXPECT_EQ(image->GetSliceLocation(), 0.0f);
    EXPECT_EQ(image->GetFrameCount(), 0);
    EXPECT_FALSE(image->LoadImage());
}

// Location 0 is a real result here, yet it is also what an image without geometry reports, so it
// cannot serve as a sign that nothing was read. A repeated read must replace the position, not add
// to it.
TEST(Geometry, PositionOnTheZeroPlaneReadsAgainWithTheSameResult) {
    const auto dataset = MakeDataset({{DicomTags::Rows, "2"},
                                      {DicomTags::Columns, "2"},
                                      {DicomTags::ImagePositionPatient, "5\\6\\0"},
                                      {DicomTags::ImageOrientationPatient, "1\\0\\0\\0\\1\\0"}});
    const ImportDicomImage::Pointer image = ImageOf(dataset);
    EXPECT_TRUE(image->ReadGeometry());
    EXPECT_EQ(image->GetSliceLocation(), 0.0f);
    EXPECT_EQ(image->GetPosition(), (ImportDicomImage::Vector3{5, 6, 0}));
    EXPECT_TRUE(image->ReadGeometry());
    EXPECT_EQ(image->GetPosition(), (ImportDicomImage::Vector3{5, 6, 0}));
}

TEST(Geometry, SeriesIsMultiFrameOnlyWhenEveryImageHasSeveralFrames) {
    auto series = std::make_shared<ImportDicomSeries>();
    // With no images there is none that fails the condition, so an empty series counts as
    // multi-frame.
    EXPECT_TRUE(series->IsMultiFrame());
    series->AddImage(ImageOf(MakeDataset({{DicomTags::Rows, "2"}, {DicomTags::Columns, "2"}, {DicomTags::NumberOfFrames, "4"}})));
    EXPECT_TRUE(series->IsMultiFrame());
    // This image has no frame count tag and so counts as one frame, which is enough to turn the
    // answer for the whole series.
    series->AddImage(ImageOf(MakeDataset({{DicomTags::Rows, "2"}, {DicomTags::Columns, "2"}})));
    EXPECT_FALSE(series->IsMultiFrame());
}

}  // namespace
