// Classifying a series by the picture of its middle image, in a process where
// nothing but filing has touched DCMTK's codecs.
#include <dcmtk/dcmimgle/dcmimage.h>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "import/support/DicomFixtures.h"

using namespace importtest;

namespace {

struct ClassCase {
    const char* name;
    const char* folder;
    bool monochrome;
    int interpretation;
};

void PrintTo(const ClassCase& c, std::ostream* out) { *out << c.name; }

class ClassificationTable : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassificationTable, DecodesTheMiddleImageWhenTheSeriesIsFiled) {
    const DicomDirectory::Pointer directory = FiledDirectory(FixtureFiles(GetParam().folder));
    const ImportDicomSeries::Pointer series = OnlySeries(*directory);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->IsMonochrome(), GetParam().monochrome);
    EXPECT_EQ(series->GetPhotometricInterpretation(), GetParam().interpretation);
}

const ClassCase ClassCases[] = {
    {"Uncompressed", "ct", true, EPI_Monochrome2},
    {"JpegLossless", "ct-jpeg-lossless", true, EPI_Monochrome2},
    {"JpegLs", "ct-jpegls", true, EPI_Monochrome2},
    {"Rle", "ct-rle", true, EPI_Monochrome2},
    {"RgbCaptureIsNotMonochrome", "rgb", false, EPI_RGB},
};

INSTANTIATE_TEST_SUITE_P(Classification, ClassificationTable, ::testing::ValuesIn(ClassCases),
                         [](const ::testing::TestParamInfo<ClassCase>& info) { return info.param.name; });

// The stored values of the image's picture (signed 16-bit, as the CT is);
// empty without a picture.
std::vector<Sint16> PictureValues(ImportDicomImage& image) {
    std::vector<Sint16> values;
    image.UsePicture([&](DicomImage& picture, ImageRecord&) {
        const DiPixel* pixels = picture.getInterData();
        if (!pixels || pixels->getRepresentation() != EPR_Sint16) return;
        const auto* data = static_cast<const Sint16*>(pixels->getData());
        values.assign(data, data + pixels->getCount());
    });
    return values;
}

TEST(Classification, CompressedPicturesDecodeToTheOriginalPixels) {
    const DicomDirectory::Pointer plain = FiledDirectory({Fixture("ct/slice0005.dcm")});
    const std::vector<Sint16> original = PictureValues(*OnlySeries(*plain)->GetImage(0));
    ASSERT_EQ(original.size(), 32u * 32u);
    for (const char* folder : {"ct-jpeg-lossless", "ct-jpegls", "ct-rle"}) {
        const DicomDirectory::Pointer directory = FiledDirectory({Fixture(std::string(folder) + "/slice0005.dcm")});
        EXPECT_EQ(PictureValues(*OnlySeries(*directory)->GetImage(0)), original) << folder;
    }
}

ImportDicomImage::Pointer BoundTo(const ImportDicomSeries::Pointer& series, const String& path) {
    auto image = std::make_shared<ImportDicomImage>();
    image->SetFile(series, path);
    return image;
}

TEST(Classification, MiddleIndexIsFixedWhenTheSeriesIsFirstClassified) {
    // Classified while it holds one colour image, a series keeps asking that
    // image, whatever joins later.
    auto early = std::make_shared<ImportDicomSeries>();
    early->AddImage(BoundTo(early, Fixture("rgb/capture.dcm")));
    early->Classify();
    for (const String& file : FixtureFiles("ct")) early->AddImage(BoundTo(early, file));
    early->Classify();
    EXPECT_FALSE(early->IsMonochrome());

    // The same images classified only once all are there: the middle one is a CT slice.
    auto late = std::make_shared<ImportDicomSeries>();
    late->AddImage(BoundTo(late, Fixture("rgb/capture.dcm")));
    for (const String& file : FixtureFiles("ct")) late->AddImage(BoundTo(late, file));
    late->Classify();
    EXPECT_TRUE(late->IsMonochrome());
}

TEST(Classification, EmptySeriesIsNeitherMonochromeInterpretation) {
    auto series = std::make_shared<ImportDicomSeries>();
    EXPECT_EQ(series->GetPhotometricInterpretation(), EPI_Unknown);
    series->Classify();
    EXPECT_FALSE(series->IsMonochrome());
}

}  // namespace
