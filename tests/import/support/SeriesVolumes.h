#pragma once
// Loading generated series into volumes, ours and ITK's GDCM reader's (the
// reference), and comparing them voxel for voxel and in geometry.
#include <gtest/gtest.h>
#include <itkGDCMImageIO.h>
#include <itkGDCMSeriesFileNames.h>
#include <itkImage.h>
#include <itkImageRegionConstIterator.h>
#include <itkImageSeriesReader.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "import/support/DicomFixtures.h"

namespace importtest {

using FloatVolume = itk::Image<float, 3>;

// Our volume of the one series filed from a folder's files.
inline FloatVolume::Pointer LoadFolder(const std::vector<String>& files) {
    const DicomDirectory::Pointer directory = FiledDirectory(files);
    const ImportDicomSeries::Pointer series = OnlySeries(*directory);
    EXPECT_TRUE(series);
    return series ? series->LoadVolume() : nullptr;
}

// The path of one of pydicom's test files by name; empty when not listed.
inline std::string PydicomFile(const std::string& name) {
    std::ifstream list(FixtureRoot() / "pydicom-files.txt");
    for (std::string line; std::getline(list, line);)
        if (fs::path(line).filename() == name) return line;
    return {};
}

inline FloatVolume::Pointer LoadFixture(const std::string& folder) { return LoadFolder(FixtureFiles(folder)); }

// ITK's reading of the same files: GDCM orders them and rescales into float.
inline FloatVolume::Pointer ReferenceVolume(const std::vector<std::string>& files) {
    using Reader = itk::ImageSeriesReader<FloatVolume>;
    auto reader = Reader::New();
    reader->SetImageIO(itk::GDCMImageIO::New());
    reader->SetFileNames(files);
    reader->Update();
    return reader->GetOutput();
}

inline FloatVolume::Pointer ReferenceFolder(const std::string& folder) {
    auto names = itk::GDCMSeriesFileNames::New();
    names->SetUseSeriesDetails(false);
    names->SetDirectory((FixtureRoot() / folder).string());
    return ReferenceVolume(names->GetInputFileNames());
}

inline void ExpectSameGeometry(const FloatVolume& ours, const FloatVolume& reference) {
    EXPECT_EQ(ours.GetLargestPossibleRegion().GetSize(), reference.GetLargestPossibleRegion().GetSize());
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ours.GetOrigin()[i], reference.GetOrigin()[i], 1e-4) << "origin " << i;
        EXPECT_NEAR(ours.GetSpacing()[i], reference.GetSpacing()[i], 1e-4) << "spacing " << i;
        for (unsigned int j = 0; j < 3; ++j)
            EXPECT_NEAR(ours.GetDirection()(i, j), reference.GetDirection()(i, j), 1e-4) << "direction " << i << j;
    }
}

// Voxel for voxel, within `tolerance` (relative to the value's size above 1);
// reports the first differences only.
inline void ExpectSameVoxels(const FloatVolume& ours, const FloatVolume& reference, double tolerance = 0.0) {
    ASSERT_EQ(ours.GetLargestPossibleRegion().GetSize(), reference.GetLargestPossibleRegion().GetSize());
    const std::size_t count = ours.GetLargestPossibleRegion().GetNumberOfPixels();
    const float* a = ours.GetBufferPointer();
    const float* b = reference.GetBufferPointer();
    std::size_t differences = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double allowed = tolerance * std::max(1.0, std::abs(static_cast<double>(b[i])));
        if (std::abs(static_cast<double>(a[i]) - b[i]) > allowed && ++differences <= 5)
            ADD_FAILURE() << "voxel " << i << ": ours " << a[i] << ", reference " << b[i];
    }
    EXPECT_EQ(differences, 0u);
}

inline std::vector<float> Slice(const FloatVolume& volume, std::size_t index) {
    const auto size = volume.GetLargestPossibleRegion().GetSize();
    const std::size_t count = size[0] * size[1];
    const float* start = volume.GetBufferPointer() + index * count;
    return std::vector<float>(start, start + count);
}

}  // namespace importtest
