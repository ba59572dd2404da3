// Each format's reader over files nibabel wrote (checked against nibabel's
// own decode, RAS turned into LPS) and files written by hand (checked
// against the written arrays).
#include <gtest/gtest.h>
#include <itkImage.h>

#include <cmath>
#include <ostream>
#include <string>

#include "import/nifti/NiftiCollection.h"
#include "import/nifti/VolumeFileCollection.h"
#include "import/nifti/VolumeFileReaders.h"
#include "import/support/VolumeFixtures.h"
#include "support/LogCapture.h"

namespace {

using importtest::VolumeFixture;

using ReaderFunction = NiftiFile::Pointer (*)(const String&);

struct ReaderCase {
    const char* name;
    const char* file;
    ReaderFunction reader;
};

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

const ReaderCase readerCases[] = {
    {"NiftiScaledInt16", "readers/scaled.nii", &ReadNiftiImage},
    {"NiftiGzipScaledInt16", "readers/scaled.nii.gz", &ReadNiftiImage},
    {"NiftiBigEndianInt16", "readers/bigendian.nii", &ReadNiftiImage},
    {"NiftiFloat32", "readers/float32.nii", &ReadNiftiImage},
    {"NiftiUint8", "readers/uint8.nii", &ReadNiftiImage},
    {"NiftiFourDimensionsGivesFirstVolume", "readers/fourd.nii", &ReadNiftiImage},
    {"NiftiFourDimensionsObliqueGivesFirstVolume", "readers/fourd-oblique.nii", &ReadNiftiImage},
    {"MetaImageInline", "readers/inline.mha", &ReadMetaImage},
    {"MetaImageWithRawFile", "readers/detached.mhd", &ReadMetaImage},
    {"MetaImageCompressedInline", "readers/compressed.mha", &ReadMetaImage},
    {"NrrdRaw", "readers/raw.nrrd", &ReadNrrdImage},
    {"NrrdGzip", "readers/gzip.nrrd", &ReadNrrdImage},
};

class VolumeFileReaders : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(VolumeFileReaders, ReadTheVoxelsAndGeometryTheFileHolds) {
    const ReaderCase& c = GetParam();
    const NiftiFile::Pointer file = c.reader(VolumeFixture(c.file));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetName(), VolumeFixture(c.file));
    const NiftiFile::ImagePointer image = file->GetImage();
    ASSERT_TRUE(image);
    importtest::ExpectVolume(*image, importtest::ReadExpectedVolume(c.file));
}

INSTANTIATE_TEST_SUITE_P(Formats, VolumeFileReaders, ::testing::ValuesIn(readerCases),
                         [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

// The first volume of a time series reads as the 3D file of the same volume
// does: the same voxels in the same order, the same place and orientation.
TEST(FourDimensionalNifti, ReadsAsTheThreeDimensionalFileOfItsFirstVolume) {
    const NiftiFile::Pointer series = ReadNiftiImage(VolumeFixture("readers/fourd-oblique.nii"));
    const NiftiFile::Pointer first = ReadNiftiImage(VolumeFixture("readers/fourd-oblique-first.nii"));
    ASSERT_TRUE(series);
    ASSERT_TRUE(first);
    const NiftiFile::ImageType& a = *series->GetImage();
    const NiftiFile::ImageType& b = *first->GetImage();
    ASSERT_EQ(a.GetLargestPossibleRegion(), b.GetLargestPossibleRegion());
    ASSERT_EQ(a.GetPixelContainer()->Size(), b.GetPixelContainer()->Size());
    for (std::size_t index = 0; index < a.GetPixelContainer()->Size(); ++index)
        ASSERT_EQ(a.GetBufferPointer()[index], b.GetBufferPointer()[index]) << "voxel " << index;
    for (unsigned row = 0; row < 3; ++row) {
        EXPECT_NEAR(a.GetOrigin()[row], b.GetOrigin()[row], 1e-6) << "origin " << row;
        EXPECT_NEAR(a.GetSpacing()[row], b.GetSpacing()[row], 1e-6) << "spacing " << row;
        for (unsigned column = 0; column < 3; ++column)
            EXPECT_NEAR(a.GetDirection()[row][column], b.GetDirection()[row][column], 1e-6)
                << "direction " << row << "," << column;
    }
    // A turned volume: the comparison above is no comparison of identities.
    EXPECT_GT(std::abs(b.GetDirection()[0][1]), 0.1);
}

// A named fixture file.
struct FileCase {
    const char* name;
    const char* file;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

std::string FileCaseName(const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; }

// Files a collection must take, whatever reader's ending they carry, and
// what they must read as.
const FileCase collectedCases[] = {
    {"MetaImageNamedNrrdIsReadBySecondReader", "readers/metaimage.nrrd"},
    {"NrrdNamedMhaIsReadByThirdReader", "readers/nrrd.mha"},
    {"NrrdWhoseDataMetaIoWouldTakeForAFieldName", "readers/longrun.nrrd"},
    {"NiftiGzip", "readers/scaled.nii.gz"},
    {"MetaImageHeaderWithRawFile", "readers/detached.mhd"},
};

class CollectedVolumeFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(CollectedVolumeFiles, AreReadByTheFirstReaderThatTakesThem) {
    const FileCase& c = GetParam();
    NiftiCollection collection;
    const String folder = VolumeFixture("readers");
    ASSERT_TRUE(AddVolumeFileToCollection(collection, folder, VolumeFixture(c.file)));
    ASSERT_EQ(collection.GetFileCount(), 1u);
    const NiftiFile::Pointer file = collection.GetFiles()[0];
    EXPECT_EQ(file->GetName(), String(VolumeFixture(c.file).substr(folder.size())));
    ASSERT_TRUE(file->GetImage());
    importtest::ExpectVolume(*file->GetImage(), importtest::ReadExpectedVolume(c.file));
}

INSTANTIATE_TEST_SUITE_P(ReaderOrder, CollectedVolumeFiles, ::testing::ValuesIn(collectedCases), FileCaseName);

// Files no reader takes: every reader answers none, the scan skips them,
// and none of it is logged.
const FileCase unreadableCases[] = {
    {"NiftiTwo", "readers/nifti2.nii"},
    {"MetaImageHeaderWithoutItsDataFile", "readers/nodata.mhd"},
    {"WholeFileGzipMetaImage", "readers/whole.mha.gz"},
    {"MetaImageLineLongerThanMetaIoTakes", "readers/longline.mha"},
    {"MissingFile", "readers/absent.nii"},
};

class UnreadableVolumeFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(UnreadableVolumeFiles, GiveNoneAndNoLogLine) {
    const FileCase& c = GetParam();
    const testsupport::LogCapture log;
    const String path = VolumeFixture(c.file);
    EXPECT_FALSE(ReadNiftiImage(path));
    EXPECT_FALSE(ReadMetaImage(path));
    EXPECT_FALSE(ReadNrrdImage(path));
    NiftiCollection collection;
    EXPECT_FALSE(AddVolumeFileToCollection(collection, VolumeFixture("readers"), path));
    EXPECT_EQ(collection.GetFileCount(), 0u);
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
}

INSTANTIATE_TEST_SUITE_P(Skipped, UnreadableVolumeFiles, ::testing::ValuesIn(unreadableCases), FileCaseName);

}  // namespace
