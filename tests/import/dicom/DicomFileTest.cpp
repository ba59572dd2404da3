// Reading a file from one read of its head: the data set is the one DCMTK's
// own file reading gives, value for value, in every encoding pydicom's files
// and ours use, whether its long values are read while the head is held or
// after; while held, they need no file; let go, they read from the file again.
// A header longer than the first read grows the head as far as it reaches.
#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "import/dicom/DicomFile.h"
#include "import/dicom/DicomText.h"
#include "import/support/DicomFixtures.h"

using namespace importtest;

namespace {

constexpr std::uint32_t FilingLength = 16;

// The whole data set as DCMTK prints it, every value loaded.
std::string Printed(DcmDataset& dataset) {
    dataset.loadAllDataIntoMemory();
    std::ostringstream text;
    dataset.print(text, DCMTypes::PF_shortenLongTagValues);
    return text.str();
}

// DCMTK's own reading, as the filing did before.
std::string PrintedByDcmtk(const String& path) {
    DcmFileFormat file;
    if (file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, FilingLength, ERM_autoDetect).bad()) return "unreadable";
    return Printed(*file.getDataset());
}

std::vector<String> SampleFiles() {
    std::vector<String> files;
    std::ifstream list(FixtureRoot() / "pydicom-files.txt");
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) files.push_back(String(line));
    for (const char* folder : {"ct", "ct-rle", "ct-jpegls", "rgb", "series/dose/u16-scaled", "series/mr-jpeg"})
        files.push_back(FixtureFiles(folder).front());
    files.push_back(Fixture("filing/implicit-private.dcm"));
    return files;
}

TEST(DicomFileRead, EqualsDcmtksOwnReadingWithTheHeadHeldOrLetGo) {
    const std::vector<String> files = SampleFiles();
    ASSERT_GT(files.size(), 100u);
    for (const String& file : files) {
        SCOPED_TRACE(file.c_str());
        const std::string expected = PrintedByDcmtk(file);
        DicomFileRead held = ReadDicomFile(file, FilingLength);
        EXPECT_EQ(held.dataset ? Printed(*held.dataset) : "unreadable", expected);
        DicomFileRead letGo = ReadDicomFile(file, FilingLength);
        letGo.head.reset();
        EXPECT_EQ(letGo.dataset ? Printed(*letGo.dataset) : "unreadable", expected);
    }
}

class CopiedFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(FixtureFiles("ct").front().c_str(), path,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override { std::filesystem::remove(path); }
    const std::string path = "dicom-file-read-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                             ".dcm";
};

TEST_F(CopiedFile, LongValuesReadFromTheHeldHeadNeedNoFile) {
    const DicomFileRead read = ReadDicomFile(String(path), FilingLength);
    ASSERT_TRUE(read.dataset);
    const String expected = DicomTagString(*ReadDicomDataset(String(path), 1024), DicomTags::SOPInstanceUID);
    ASSERT_GT(expected.size(), FilingLength);
    std::filesystem::remove(path);
    EXPECT_EQ(DicomTagString(*read.dataset, DicomTags::SOPInstanceUID), expected);
}

TEST_F(CopiedFile, LongValuesLeftOnDiskAreGoneWithTheFileOnceTheHeadIsLetGo) {
    DicomFileRead read = ReadDicomFile(String(path), FilingLength);
    ASSERT_TRUE(read.dataset);
    read.head.reset();
    std::filesystem::remove(path);
    EXPECT_EQ(DicomTagString(*read.dataset, DicomTags::SOPInstanceUID), "");
}

// Stored documents name files in another case than the disk has them: the
// read mends the spelling, and values read later from the file use the
// spelling that opened it.
TEST_F(CopiedFile, APathTextInAnotherCaseReadsTheFileAndItsLaterValues) {
    std::string otherCase = path;
    for (char& c : otherCase) c = char(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_FALSE(std::filesystem::exists(otherCase));
    DicomFileRead read = ReadDicomFile(String(".\\" + otherCase), FilingLength);
    ASSERT_TRUE(read.dataset);
    read.head.reset();
    const String expected = DicomTagString(*ReadDicomDataset(String(path), 1024), DicomTags::SOPInstanceUID);
    ASSERT_GT(expected.size(), FilingLength);
    EXPECT_EQ(DicomTagString(*read.dataset, DicomTags::SOPInstanceUID), expected);
}

TEST(DicomFileRead, AMissingFileReadsAsNothing) {
    EXPECT_FALSE(ReadDicomFile(String("no-such-folder\\no-such-file.dcm"), FilingLength).dataset);
}

// A CT slice whose header is made `items` items of a sequence longer: the
// attributes after the sequence (the UIDs among them) lie that far from the
// start of the file.
class LongHeaderFile : public ::testing::TestWithParam<int> {
protected:
    // What one item adds at most: item and element headers and the UID.
    static constexpr int ItemBytes = 8 + 8 + 14;

    void SetUp() override {
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(FixtureFiles("ct").front().c_str()).good());
        DcmDataset& dataset = *file.getDataset();
        for (int i = 0; i < GetParam(); ++i) {
            DcmItem* item = nullptr;
            ASSERT_TRUE(dataset.findOrCreateSequenceItem(DCM_ReferencedImageSequence, item, -2).good());
            item->putAndInsertString(DCM_ReferencedSOPInstanceUID, ("1.2.3.4." + std::to_string(i)).c_str());
        }
        ASSERT_TRUE(file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());
    }
    void TearDown() override { std::filesystem::remove(path); }
    const std::string path = "dicom-long-header-" + std::to_string(GetParam()) + "-" +
                             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".dcm";
};

TEST_P(LongHeaderFile, ReadsAsDcmtkReadsIt) {
    const std::string expected = PrintedByDcmtk(String(path));
    ASSERT_NE(expected, "unreadable");
    DicomFileRead read = ReadDicomFile(String(path), FilingLength);
    ASSERT_TRUE(read.dataset);
    EXPECT_EQ(Printed(*read.dataset), expected);
}

TEST_P(LongHeaderFile, LongValuesAfterTheSequenceReadTheSameWithTheFileGoneOrNot) {
    const String expected = DicomTagString(*ReadDicomDataset(String(path), 1024), DicomTags::SeriesInstanceUID);
    ASSERT_GT(expected.size(), FilingLength);
    const DicomFileRead read = ReadDicomFile(String(path), FilingLength);
    ASSERT_TRUE(read.dataset);
    // Within the head's longest reach (64 KiB) the value comes from memory,
    // so the file may go; beyond it, from the file, which must stay.
    const bool withinHead = GetParam() * ItemBytes < 60 * 1024;
    if (withinHead) std::filesystem::remove(path);
    EXPECT_EQ(DicomTagString(*read.dataset, DicomTags::SeriesInstanceUID), expected);
}

// Fewer than the first read, a few times the first read, past the head's longest reach.
INSTANTIATE_TEST_SUITE_P(Items, LongHeaderFile, ::testing::Values(0, 300, 5000));

}  // namespace
