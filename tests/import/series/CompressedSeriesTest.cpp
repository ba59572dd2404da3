// Compressed series load like their uncompressed sources, keep only the
// compressed pixel data afterwards (uncompressed ones leave it on disk), and
// JPEG 2000 (no decoder here) fails slice by slice with DCMTK's status.
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcpixel.h>

#include <algorithm>
#include <ostream>

#include "import/dicom/ImageRecord.h"
#include "import/support/SeriesVolumes.h"
#include "support/RawLogCapture.h"

using namespace importtest;

namespace {

class LosslessCopy : public ::testing::TestWithParam<const char*> {};

TEST_P(LosslessCopy, EqualsTheUncompressedCt) {
    const FloatVolume::Pointer source = LoadFixture("ct");
    const FloatVolume::Pointer copy = LoadFixture(GetParam());
    ASSERT_TRUE(source);
    ASSERT_TRUE(copy);
    ExpectSameGeometry(*copy, *source);
    ExpectSameVoxels(*copy, *source);
}

INSTANTIATE_TEST_SUITE_P(Compressed, LosslessCopy, ::testing::Values("ct-jpeg-lossless", "ct-jpegls", "ct-rle"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

TEST(Compressed, BaselineJpegMrEqualsDcmdjpegsDecode) {
    const FloatVolume::Pointer ours = LoadFixture("series/mr-jpeg");
    const FloatVolume::Pointer decoded = LoadFixture("series/mr-jpeg-decoded");
    ASSERT_TRUE(ours);
    ASSERT_TRUE(decoded);
    ExpectSameVoxels(*ours, *decoded);
}

// Runs `check` on the pixel data element of every image of the series.
template <typename Check>
void ForEachPixelData(const ImportDicomSeries& series, Check check) {
    for (const ImportDicomImage::Pointer& image : series.GetImages()) {
        image->GetRecord()->Use([&](DcmDataset* dataset) {
            ASSERT_TRUE(dataset);
            DcmElement* element = nullptr;
            ASSERT_TRUE(dataset->findAndGetElement(DCM_PixelData, element).good());
            check(*static_cast<DcmPixelData*>(element));
        });
    }
}

TEST(Compressed, OnlyTheCompressedPixelDataIsHeldAfterLoading) {
    const DicomDirectory::Pointer directory = FiledDirectory(FixtureFiles("ct-rle"));
    const ImportDicomSeries::Pointer series = OnlySeries(*directory);
    ASSERT_TRUE(series);
    ASSERT_TRUE(series->LoadVolume());
    ForEachPixelData(*series, [](DcmPixelData& pixels) {
        EXPECT_FALSE(pixels.hasRepresentation(EXS_LittleEndianExplicit, nullptr));
        EXPECT_TRUE(pixels.hasRepresentation(EXS_RLELossless, nullptr));
    });
}

// The pictures hold the values; a second, whole copy of each file's pixel
// data in its data set would add half the series again to the memory.
TEST(Compressed, UncompressedPixelDataStaysOnDiskAfterLoading) {
    const DicomDirectory::Pointer directory = FiledDirectory(FixtureFiles("ct"));
    const ImportDicomSeries::Pointer series = OnlySeries(*directory);
    ASSERT_TRUE(series);
    ASSERT_TRUE(series->LoadVolume());
    for (const ImportDicomImage::Pointer& image : series->GetImages()) EXPECT_TRUE(image->LoadImage());
    ForEachPixelData(*series, [](DcmPixelData& pixels) { EXPECT_FALSE(pixels.valueLoaded()); });
}

TEST(Compressed, Jpeg2000FailsWithDcmtksStatusAndAnswersEmpty) {
    const RawLogCapture log;
    EXPECT_FALSE(LoadFixture("series/jpeg2000"));
    const std::vector<std::string> messages = log.Messages();
    // The file's own line comes first, when its picture is first asked for.
    const auto error = std::find_if(messages.begin(), messages.end(), [](const std::string& message) {
        return message.rfind("Error: cannot load DICOM image (", 0) == 0;
    });
    ASSERT_NE(error, messages.end()) << ::testing::PrintToString(messages);
    EXPECT_NE(*error, "Error: cannot load DICOM image ()");
    // DCMTK's own complaint, routed into the log, may precede it.
    const auto first = std::find_if(messages.begin(), messages.end(),
                                    [](const std::string& message) { return message.rfind("DCMTK ", 0) != 0; });
    ASSERT_NE(first, messages.end());
    EXPECT_EQ(first->rfind("Skipping the picture of ", 0), 0u) << *first;
}

}  // namespace
