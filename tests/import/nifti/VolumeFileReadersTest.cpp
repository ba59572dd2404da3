// Each format's reader over files nibabel wrote (checked against nibabel's
// own decode, RAS turned into LPS) and files written by hand (checked
// against the written arrays).
#include <gtest/gtest.h>
#include <itkImage.h>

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
    bool direction = true;  // whether the direction is compared
};

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

const ReaderCase readerCases[] = {
    {"NiftiScaledInt16", "readers/scaled.nii", &ReadNiftiImage},
    {"NiftiGzipScaledInt16", "readers/scaled.nii.gz", &ReadNiftiImage},
    {"NiftiBigEndianInt16", "readers/bigendian.nii", &ReadNiftiImage},
    {"NiftiFloat32", "readers/float32.nii", &ReadNiftiImage},
    {"NiftiUint8", "readers/uint8.nii", &ReadNiftiImage},
    // ITK 5.2 gives a 4D file the identity direction while it turns the
    // origin into LPS: only voxels, spacing and origin are compared.
    {"NiftiFourDimensionsGivesFirstVolume", "readers/fourd.nii", &ReadNiftiImage, false},
    {"MetaImageInline", "readers/inline.mha", &ReadMetaImage},
    {"MetaImageWithRawFile", "readers/detached.mhd", &ReadMetaImage},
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
    importtest::ExpectVolume(*image, importtest::ReadExpectedVolume(c.file), c.direction);
}

INSTANTIATE_TEST_SUITE_P(Formats, VolumeFileReaders, ::testing::ValuesIn(readerCases),
                         [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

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
