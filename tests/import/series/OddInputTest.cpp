// Inputs a series cannot be loaded from fail cleanly: colour, sizes that
// differ from the first image, missing geometry, truncated pixel data and a
// picture size no data backs.
#include <gtest/gtest.h>

#include <algorithm>

#include "import/support/SeriesVolumes.h"
#include "support/RawLogCapture.h"

using namespace importtest;

namespace {

// Matches a whole message, not a part of it, and ignores its position and how often it occurs;
// tests that care about those count or compare the list themselves.
bool Has(const std::vector<std::string>& messages, const std::string& message) {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// Also true for an empty vector, so a zero slice means something only beside a check that the
// volume has the expected size.
bool AllZero(const std::vector<float>& values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return v == 0.0f; });
}

TEST(OddInput, ColourIsRefusedAsNotMonochrome) {
    const RawLogCapture log;
    EXPECT_FALSE(LoadFixture("rgb"));
    EXPECT_TRUE(Has(log.Messages(), "Error: cannot load DICOM image (not monochrome)"));
}

// Slices 1 and 3 do not match the first image's 64 x 64. They keep their place in the stack, so
// the depth stays 4 and the later slices do not move up; each logs one mismatch, which makes the
// count 2.
TEST(OddInput, SlicesOfAnotherSizeStayZero) {
    const RawLogCapture log;
    const FloatVolume::Pointer volume = LoadFixture("series/mixed-sizes");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->GetLargestPossibleRegion().GetSize(), (FloatVolume::SizeType{{64, 64, 4}}));
    EXPECT_FALSE(AllZero(Slice(*volume, 0)));
    EXPECT_TRUE(AllZero(Slice(*volume, 1)));
    EXPECT_FALSE(AllZero(Slice(*volume, 2)));
    EXPECT_TRUE(AllZero(Slice(*volume, 3)));
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Error: cannot load DICOM image (size mismatch)"), 2);
}

TEST(OddInput, MissingPixelSpacingGivesItksMessage) {
    const RawLogCapture log;
    EXPECT_FALSE(LoadFixture("series/no-pixel-spacing"));
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("spacing"), std::string::npos) << messages[0];
    // ITK's exception text puts the object's class and address before the description, as in
    // "Name(0x...): ". Finding "): " shows that ITK's own message was logged, not one worded by
    // the importer.
    EXPECT_NE(messages[0].find("): "), std::string::npos) << messages[0];
}

// Without an orientation the direction matrix is singular, and ITK refuses a direction whose
// determinant is 0. The single message shows that the load stops there without logging a second
// error.
TEST(OddInput, MissingOrientationGivesItksMessage) {
    const RawLogCapture log;
    EXPECT_FALSE(LoadFixture("series/no-orientation"));
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("determinant"), std::string::npos) << messages[0];
}

// The failing picture is the middle one of three, so checking both neighbours shows that one bad
// slice neither ends the load nor shifts the others.
TEST(OddInput, TruncatedPixelDataLeavesItsSliceZero) {
    const RawLogCapture log;
    const FloatVolume::Pointer volume = LoadFixture("series/truncated");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->GetLargestPossibleRegion().GetSize()[2], 3u);
    EXPECT_FALSE(AllZero(Slice(*volume, 0)));
    EXPECT_FALSE(AllZero(Slice(*volume, 2)));
    EXPECT_TRUE(AllZero(Slice(*volume, 1)));
    EXPECT_TRUE(Has(log.Messages(), "Error: cannot load DICOM image (pixel data shorter than the picture)"));
}

TEST(OddInput, PydicomsTruncatedMrFailsCleanly) {
    const std::string path = PydicomFile("MR_truncated.dcm");
    ASSERT_FALSE(path.empty());
    // Filing passes the file over, so it is bound by path as the archive
    // binds its images: the record is read at load time.
    auto series = std::make_shared<ImportDicomSeries>();
    auto image = std::make_shared<ImportDicomImage>();
    image->SetFile(series, String(path));
    series->AddImage(image);
    const RawLogCapture log;
    EXPECT_FALSE(series->LoadVolume());
    // The only image fails, so no slice is left to build a volume from and the answer is empty; in
    // the truncated series above, two good slices were enough for a volume.
    EXPECT_TRUE(Has(log.Messages(), "Error: no image of the series could be loaded"));
}

// The complete list is compared, so an extra line, a missing line or another order fails. The
// skipped picture is reported first, then the image's load error, then the failure of the whole
// series.
TEST(OddInput, HugeHeaderOverFewBytesAllocatesNothing) {
    const RawLogCapture log;
    EXPECT_FALSE(LoadFixture("series/huge-header"));
    // The first message contains the file's path, so the expected text is built from the fixture's
    // first file.
    const std::string file = FixtureFiles("series/huge-header").front().c_str();
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "Skipping the picture of " + file + " (pixel data shorter than the picture)",
                                  "Error: cannot load DICOM image (pixel data shorter than the picture)",
                                  "Error: no image of the series could be loaded"}));
}

}  // namespace
