// What lies in a folder of scans besides the images (XML documents,
// pictures, notes) never reaches the DICOM parser, while DICOM files with or
// without their preamble still do; and DCMTK's own log lines go to the
// program's log from warnings up, never to standard error.
#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dctypes.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import/dicom/DicomFile.h"
#include "import/dicom/DicomFileGuard.h"
#include "import/dicom/DicomText.h"
#include "import/dicom/DicomToolkit.h"
#include "import/support/DicomFixtures.h"
#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"

using namespace importtest;

namespace {

constexpr std::uint32_t FilingLength = 16;

// Compares only the start, because the rest of such a message varies, for example with the file's
// path.
bool AnyStartsWith(const std::vector<std::string>& messages, const std::string& start) {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.rfind(start, 0) == 0; });
}

// The temporary stream is closed at the end of the statement, so the bytes are on disk before a
// test reads them. Binary mode keeps line ends as given.
void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// GoogleTest makes a new fixture object for each test, so the two tests don't share a folder.
class NonDicomFiles : public ::testing::Test {
protected:
    testsupport::WorkingDirectoryScope scope;
};

}  // namespace

// Each file is checked twice: the quick look must say no, and the full read must then give no data
// set and stay silent.
TEST_F(NonDicomFiles, AreLeftBeforeParsingWithoutAWordOnTheConsoleOrInTheLog) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // At 600 bytes the picture reaches well past offset 132, where a DICOM file's preamble and
    // "DICM" mark end, so its content has to rule it out and not its length. The two-byte and
    // empty files test the opposite end.
    std::string bitmap = "BM";
    bitmap.resize(600, '\x11');
    const Case cases[] = {
        {"SeriesInstanceUID.xml", "<?xml version=\"1.0\"?>\n<DicomSeries SeriesInstanceUID=\"1.2.3\"/>\n"},
        {"slice.bmp", bitmap},
        {"notes.txt", std::string(300, 'n')},
        {"tiny", "ab"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path = scope.Path() / c.name;
        Write(path, c.bytes);
        EXPECT_FALSE(LooksLikeDicomFile(path.string())) << c.name;
        // A new capture for each case keeps messages of an earlier file out of this one's checks.
        testsupport::LogCapture log;
        ::testing::internal::CaptureStderr();
        const DicomFileRead read = ReadDicomFile(String(path.string()), FilingLength);
        const std::string console = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(read.dataset) << c.name;
        EXPECT_EQ(console, "") << c.name;
        EXPECT_FALSE(AnyStartsWith(log.Messages(), "DCMTK")) << c.name;
        // The refusal line is for files that get past the first look, so a mere note or picture
        // must not cause one.
        EXPECT_FALSE(AnyStartsWith(log.Messages(), "Refusing DICOM file")) << c.name;
    }
}

// One fixture object is written out in four forms, and its SOP instance UID must come back the
// same from each.
TEST_F(NonDicomFiles, DicomFilesWithAndWithoutTheirPreambleStillRead) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(FixtureFiles("ct").front().c_str()).good());
    const std::string expected = DicomTagString(*file.getDataset(), DicomTags::SOPInstanceUID);
    // An empty UID would let the comparison below succeed for files that were not read at all.
    ASSERT_FALSE(expected.empty());
    struct Case {
        const char* name;
        // EWM_fileformat writes the preamble and meta header, which names the transfer syntax.
        // EWM_dataset writes the data set alone, so the reader has to work out the byte order and
        // VR form from the first elements.
        E_TransferSyntax syntax;
        E_FileWriteMode mode;
    } cases[] = {
        {"part-ten.dcm", EXS_LittleEndianExplicit, EWM_fileformat},
        {"bare-implicit.dcm", EXS_LittleEndianImplicit, EWM_dataset},
        {"bare-explicit.dcm", EXS_LittleEndianExplicit, EWM_dataset},
        {"bare-big-endian.dcm", EXS_BigEndianExplicit, EWM_dataset},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path = scope.Path() / c.name;
        ASSERT_TRUE(file.saveFile(path.string().c_str(), c.syntax, EET_ExplicitLength, EGL_recalcGL, EPD_noChange, 0,
                                  0, c.mode)
                        .good())
            << c.name;
        EXPECT_TRUE(LooksLikeDicomFile(path.string())) << c.name;
        const DicomFileRead read = ReadDicomFile(String(path.string()), FilingLength);
        // Asserted because the next line dereferences the data set.
        ASSERT_TRUE(read.dataset) << c.name;
        EXPECT_EQ(DicomTagString(*read.dataset, DicomTags::SOPInstanceUID), expected) << c.name;
    }
}

TEST(DicomToolkitLog, WarningsAndErrorsGoToTheProgramsLogAndNothingToTheConsole) {
    // The routing has to be in place before the first DCMTK line is written, or that line would go
    // wherever DCMTK sends it by default.
    RouteDicomToolkitLog();
    testsupport::LogCapture log;
    ::testing::internal::CaptureStderr();
    DCMDATA_INFO("an information line");
    DCMDATA_WARN("a warning line");
    DCMDATA_ERROR("an error line");
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(console, "");
    EXPECT_TRUE(log.HasMessage("DCMTK warning: a warning line"));
    EXPECT_TRUE(log.HasMessage("DCMTK error: an error line"));
    EXPECT_FALSE(AnyStartsWith(log.Messages(), "DCMTK information")) << "below the warning level";
    // The information line must be missing under the warning label too, which shows that it was
    // dropped and not just logged at another level.
    EXPECT_FALSE(log.HasMessage("DCMTK warning: an information line"));
}
