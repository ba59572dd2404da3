// Which names a scan takes, in which order the endings are tested, and the
// names files are listed under.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "import/nifti/NiftiCollection.h"
#include "import/nifti/VolumeFileCollection.h"
#include "import/support/DicomFixtures.h"
#include "import/support/VolumeFixtures.h"

namespace {

namespace fs = std::filesystem;
using importtest::VolumeFixture;

struct EndingCase {
    const char* name;
    const char* path;
    const char* ending;  // the first accepted ending the name passes, "" for none
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

const EndingCase endingCases[] = {
    {"Nii", "a\\b.nii", ".nii"},
    {"NiiGzFailsNiiPassesNiiGz", "a\\b.nii.gz", ".nii.gz"},
    {"CapitalNiiIsSkipped", "a\\b.NII", ""},
    {"Mhd", "b.mhd", ".mhd"},
    {"MhdGz", "b.mhd.gz", ".mhd.gz"},
    {"Mha", "b.mha", ".mha"},
    {"MhaGz", "b.mha.gz", ".mha.gz"},
    {"Nrrd", "b.nrrd", ".nrrd"},
    {"Text", "x.txt", ""},
    {"NiiInsideTheName", "b.nii.bak", ""},
    {"NhdrIsNoAcceptedEnding", "b.nhdr", ""},
};

class VolumeFileEndings : public ::testing::TestWithParam<EndingCase> {};

TEST_P(VolumeFileEndings, AreTestedInOrderWithCaseAsWritten) {
    EXPECT_EQ(VolumeFileEnding(GetParam().path), String(GetParam().ending));
}

INSTANTIATE_TEST_SUITE_P(Names, VolumeFileEndings, ::testing::ValuesIn(endingCases),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

// A readable volume under a name without an accepted ending is never read:
// "capital.NII" holds NIfTI, "volume.txt" a MetaImage the second reader
// would take.
TEST(VolumeFileScan, SkipsReadableFilesWhoseNamesAreNoVolumeFiles) {
    NiftiCollection collection;
    for (const char* name : {"readers/capital.NII", "readers/volume.txt"})
        EXPECT_FALSE(AddVolumeFileToCollection(collection, VolumeFixture("readers"), VolumeFixture(name))) << name;
    EXPECT_EQ(collection.GetFileCount(), 0u);
}

TEST(VolumeFileScan, NamesFilesByTheirPathBelowTheScannedFolder) {
    importtest::ScratchFolder scratch("volume-names");
    fs::create_directories(scratch.Native("sub"));
    fs::copy_file(VolumeFixture("readers/uint8.nii"), scratch.Native("sub/a.nii"));
    fs::copy_file(VolumeFixture("readers/inline.mha"), scratch.Native("b.mha"));
    fs::copy_file(VolumeFixture("readers/volume.txt"), scratch.Native("sub/c.txt"));

    // The system's path texts use backslashes; the user's folder has none at its end.
    const String folder = String(scratch.Text("").substr(0, scratch.Text("").size() - 1));
    NiftiCollection collection;
    EXPECT_EQ(AddVolumeFolderToCollection(collection, folder), 2);
    std::vector<String> names;
    for (const NiftiFile::Pointer& file : collection.GetFiles()) names.push_back(file->GetName());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<String>{"\\b.mha", "\\sub\\a.nii"}));
}

}  // namespace
