// The walk over the scans folder: what it files, that it leaves the pixel
// data on disk, and the volume LoadVolume then makes of area 7's series.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <gtest/gtest.h>
#include <itkImage.h>

#include <algorithm>
#include <vector>

#include "import/bodyarea/ScansFolderWalk.h"
#include "import/dicom/ImageRecord.h"
#include "import/support/ScansFolders.h"

using namespace importtest;

namespace {

// Whether the image's pixel data has been read into memory.
bool PixelDataLoaded(ImportDicomImage& image) {
    bool loaded = false;
    const std::shared_ptr<ImageRecord> record = image.GetRecord();
    if (!record) return false;
    record->Use([&](DcmDataset* dataset) {
        DcmElement* pixels = nullptr;
        if (dataset && dataset->findAndGetElement(DCM_PixelData, pixels).good()) loaded = pixels->valueLoaded();
    });
    return loaded;
}

std::vector<String> FileNames(const std::vector<ImportDicomImage::Pointer>& images) {
    std::vector<String> names;
    for (const ImportDicomImage::Pointer& image : images) {
        const std::shared_ptr<ImageRecord> record = image->GetRecord();
        names.push_back(record ? record->GetString(DicomTags::SOPInstanceUID) : String());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(ScansFolderWalk, FilesEverySeriesBelowTheScansFolderAndPassesOverTheRest) {
    ScansWorkingDirectory work;
    const DicomDirectory::Pointer directory = WalkScansFolder(work.ScansText());
    ASSERT_EQ(directory->GetPatientCount(), 1u);
    const ImportDicomSeries::Pointer area7 = directory->FindSeries(Area7Uid);
    const ImportDicomSeries::Pointer area2 = directory->FindSeries(Area2Uid);
    ASSERT_TRUE(area7);
    ASSERT_TRUE(area2);
    // The sixth file of area 7 has no SOP Instance UID; notes.txt and the
    // XML files are no DICOM.
    const std::vector<String> expected = {Area7Uid + ".1", Area7Uid + ".2", Area7Uid + ".3", Area7Uid + ".4",
                                          Area7Uid + ".5"};
    EXPECT_EQ(FileNames(area7->GetImages()), expected);
    EXPECT_EQ(area2->GetImageCount(), 3u);
}

TEST(ScansFolderWalk, TheFolderNeedsNoTrailingBackslash) {
    ScansWorkingDirectory work;
    const String folder = work.ScansText();
    const DicomDirectory::Pointer directory = WalkScansFolder(folder.Substring(0, folder.size() - 1));
    const ImportDicomSeries::Pointer area7 = directory->FindSeries(Area7Uid);
    ASSERT_TRUE(area7);
    EXPECT_EQ(area7->GetImageCount(), 5u);
}

TEST(ScansFolderWalk, LeavesThePixelDataOnDisk) {
    ScansWorkingDirectory work;
    const DicomDirectory::Pointer directory = WalkScansFolder(work.ScansText());
    const ImportDicomSeries::Pointer series = directory->FindSeries(Area7Uid);
    ASSERT_TRUE(series);
    // Filing a new series decodes the one image that classifies it; the
    // other slices stay on disk until the series is loaded.
    const std::vector<ImportDicomImage::Pointer> images = series->GetImages();
    const auto loaded = std::count_if(images.begin(), images.end(),
                                      [](const ImportDicomImage::Pointer& image) { return PixelDataLoaded(*image); });
    EXPECT_LE(loaded, 1);
    EXPECT_EQ(images.size(), 5u);
}

TEST(ScansFolderWalk, LoadVolumeOrdersTheSlicesByPositionWithTheFirstSlicesGeometry) {
    ScansWorkingDirectory work;
    const DicomDirectory::Pointer directory = WalkScansFolder(work.ScansText());
    const ImportDicomSeries::Pointer series = directory->FindSeries(Area7Uid);
    ASSERT_TRUE(series);
    const itk::Image<float, 3>::Pointer volume = series->LoadVolume();
    ASSERT_TRUE(volume);

    const auto size = volume->GetLargestPossibleRegion().GetSize();
    EXPECT_EQ(size[0], unsigned(Area7Columns));
    EXPECT_EQ(size[1], unsigned(Area7Rows));
    EXPECT_EQ(size[2], unsigned(Area7Slices));
    // Slice c.dcm lies first; its position is the origin.
    EXPECT_DOUBLE_EQ(volume->GetOrigin()[0], -20.5);
    EXPECT_DOUBLE_EQ(volume->GetOrigin()[1], 10.25);
    EXPECT_DOUBLE_EQ(volume->GetOrigin()[2], -40.0);
    // Columns: the row direction (+x), the column direction (-z), the normal (+y).
    const double expectedDirection[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c) EXPECT_EQ(volume->GetDirection()(r, c), expectedDirection[r][c]) << r << c;
    // x between columns, y between rows, z from the positions, not the thickness of 2.
    EXPECT_DOUBLE_EQ(volume->GetSpacing()[0], 0.75);
    EXPECT_DOUBLE_EQ(volume->GetSpacing()[1], 0.5);
    EXPECT_DOUBLE_EQ(volume->GetSpacing()[2], 5.0);

    const float* values = volume->GetBufferPointer();
    for (int z = 0; z < Area7Slices; ++z)
        for (int y = 0; y < Area7Rows; ++y)
            for (int x = 0; x < Area7Columns; ++x)
                ASSERT_EQ(values[x + Area7Columns * (y + Area7Rows * z)], float(Area7Value(x, y, z)))
                    << x << "," << y << "," << z;
}
