// The volume the loading step makes of a series: its window from the
// series' Window Center and Window Width (the first values; a width of 0
// or less is no window, and the full range stays), and its name.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "import/dicom/DicomTag.h"
#include "import/seriesimport/SeriesImportFixture.h"
#include "volume/data/BasicVolumeTexture.h"

using namespace seriesimporttest;

namespace {

// Each case is a pair of raw tag texts with the window they should give. The parameterised test
// writes both texts into the series, loads it into a scene with no body area open, and compares
// the volume's window, held as fractions of its data range, with these data values.
struct WindowCase {
    const char* name;
    const char* centre;
    const char* width;
    // The window as data values; NaN keeps the full range.
    float minimum;
    float maximum;
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

// NaN compares unequal to everything, itself included, so the test has to recognise this marker
// with std::isnan.
constexpr float FullRange = std::numeric_limits<float>::quiet_NaN();

class ImportedVolumeWindow : public SeriesImportFixture, public ::testing::WithParamInterface<WindowCase> {
protected:
    // The series loaded straight into the scene, as the worker's step does.
    std::shared_ptr<BasicVolumeTexture> Load() {
        PACSImport::LoadSeriesVolume(ct.series);
        // The fixture opens no body area by itself, so exactly one volume means this load added
        // it. Null makes the caller's ASSERT_TRUE end the test.
        if (Volumes()->GetCount() != 1) return nullptr;
        return Volumes()->GetVolumes().front();
    }
};

}  // namespace

TEST_P(ImportedVolumeWindow, ComesFromTheFirstValues) {
    const WindowCase& c = GetParam();
    ct.series->SetTag(DicomTags::WindowCenter, c.centre);
    ct.series->SetTag(DicomTags::WindowWidth, c.width);
    const std::shared_ptr<BasicVolumeTexture> volume = Load();
    ASSERT_TRUE(volume);
    ASSERT_LT(volume->dataMinimum, volume->dataMaximum);
    if (std::isnan(c.minimum)) {
        EXPECT_EQ(volume->transferFunction.GetWindowMinimum(), 0.0f);
        EXPECT_EQ(volume->transferFunction.GetWindowMaximum(), 1.0f);
        return;
    }
    // The expected limits go through the volume's own ToFraction, so the cases stay in data values
    // whatever range the phantom has.
    EXPECT_FLOAT_EQ(volume->transferFunction.GetWindowMinimum(), volume->ToFraction(c.minimum));
    EXPECT_FLOAT_EQ(volume->transferFunction.GetWindowMaximum(), volume->ToFraction(c.maximum));
    // The strict bounds rule out a window that merely equals the full range. They need scan data
    // reaching below -160 and above 240.
    EXPECT_GT(volume->transferFunction.GetWindowMinimum(), 0.0f);
    EXPECT_LT(volume->transferFunction.GetWindowMaximum(), 1.0f);
}

// The limits are centre minus and plus half the width: 40 and 400 give 40 - 200 = -160 and 40 +
// 200 = 240. The second values, 400 and 1500, would give -350 and 1150.
INSTANTIATE_TEST_SUITE_P(
    Tags, ImportedVolumeWindow,
    ::testing::Values(WindowCase{"TwoValuesEach", "40\\400", "400\\1500", -160.0f, 240.0f},
                      WindowCase{"PaddedSingleValues", " 40", " 400", -160.0f, 240.0f},
                      WindowCase{"NoWindowTags", "", "", FullRange, FullRange},
                      WindowCase{"WidthZero", "40", "0", FullRange, FullRange},
                      WindowCase{"WidthNegative", "40", "-5", FullRange, FullRange},
                      WindowCase{"WidthNotANumber", "40", "wide", FullRange, FullRange}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

class ImportedVolumeName : public SeriesImportFixture {};

TEST_F(ImportedVolumeName, IsTheSeriesDescriptionElseTheSeriesId) {
    PACSImport::LoadSeriesVolume(ct.series);
    ct.series->SetTag(DicomTags::SeriesDescription, "");
    PACSImport::LoadSeriesVolume(ct.series);
    const auto volumes = Volumes()->GetVolumes();
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_FALSE(volumes[0]->name.empty());
    // The description in ct was overwritten before the second load, so the expected name comes
    // from a freshly filed copy.
    EXPECT_EQ(volumes[0]->name, previewtest::FileSeries("ct").series->GetTag(DicomTags::SeriesDescription));
    EXPECT_EQ(volumes[1]->name, "Series ID: " + ct.series->GetTag(DicomTags::SeriesInstanceUID));
    EXPECT_EQ(volumes[0]->GetElementGroup().GetName(), "Imported Volume Objects");
}
