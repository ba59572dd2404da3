// "nan" and "inf" read as numbers, but geometry built on them would poison
// the direction vote and the slice order: they read as absent (0), and the
// series loads or fails as it would without them, never past its images.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "import/support/SeriesVolumes.h"
#include "support/RawLogCapture.h"

using namespace importtest;

namespace {

void ExpectFiniteGeometry(const FloatVolume& volume) {
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(volume.GetOrigin()[i])) << "origin " << i;
        EXPECT_TRUE(std::isfinite(volume.GetSpacing()[i])) << "spacing " << i;
        for (unsigned int j = 0; j < 3; ++j) EXPECT_TRUE(std::isfinite(volume.GetDirection()(i, j)));
    }
}

TEST(NonFiniteGeometry, NanOrientationOnEverySliceFailsAsAMissingOrientation) {
    const RawLogCapture log;
    EXPECT_FALSE(LoadFixture("faults/nan-orientation"));
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("determinant"), std::string::npos) << messages[0];
}

TEST(NonFiniteGeometry, NanOrientationReadsAsZero) {
    const DicomDirectory::Pointer directory = FiledDirectory(FixtureFiles("faults/nan-orientation"));
    const ImportDicomSeries::Pointer series = OnlySeries(*directory);
    ASSERT_TRUE(series);
    for (const ImportDicomImage::Pointer& image : series->GetImages()) {
        const ImportDicomImage::Matrix3 direction = image->GetDirection();
        EXPECT_EQ(direction[0], 0.0);
        EXPECT_EQ(direction[4], 1.0);
        EXPECT_FALSE(std::isnan(image->GetSliceLocation()));
    }
}

TEST(NonFiniteGeometry, InfPositionReadsAsTheOrigin) {
    const FloatVolume::Pointer volume = LoadFixture("faults/inf-position");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->GetLargestPossibleRegion().GetSize()[2], 3u);
    ExpectFiniteGeometry(*volume);
}

TEST(NonFiniteGeometry, NanPixelSpacingFailsAsAMissingSpacing) {
    const RawLogCapture log;
    EXPECT_FALSE(LoadFixture("faults/nan-spacing"));
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("spacing"), std::string::npos) << messages[0];
}

}  // namespace
