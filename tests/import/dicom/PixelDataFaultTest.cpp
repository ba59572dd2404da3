// Pixel data that cannot hold the picture its header claims is refused
// before any decoder runs, with the reason: RLE segments outside their
// fragment (DCMTK's frame decoder reads wild on them), and small compressed
// files claiming huge pictures (DCMTK sizes its buffers from the header).
// Each refusal runs in a child whose address space allows a few megabytes
// more than it uses, so a decoder reserving the claimed size fails the test.
#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <ostream>

#include "import/dicom/ImageRecord.h"
#include "support/AddressSpaceCap.h"
#include "import/support/SeriesVolumes.h"
#include "support/ChildProcess.h"
#include "support/RawLogCapture.h"

using namespace importtest;

namespace {

// 64 << 20 is 67,108,864 bytes, or 64 MiB.
constexpr std::size_t Headroom = 64u << 20;

struct FaultCase {
    const char* name;
    const char* folder;
    // The exact text expected in three places: the reason CreateDicomImage hands back,
    // PictureFault, and the brackets of the log line.
    const char* reason;
};

// GoogleTest finds this overload by argument type and prints the name in a failure, where it would
// otherwise print the struct's raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// A compressed picture states its size twice, in the DICOM header and in the JPEG frame header.
// The three JPEG-LS cases cover a huge claim in the first, a mismatch between the two, and a huge
// size in the frame header.
const FaultCase FaultCases[] = {
    {"RleOffsetPastFragment", "faults/rle-dose-wild", "RLE segment outside its fragment"},
    {"RleHugeClaim", "faults/rle-huge-claim", "picture larger than the decoding limit"},
    {"RleMoreFramesThanFragments", "faults/rle-many-frames", "fewer fragments than frames"},
    {"RleStripeLongerThanSegmentsHold", "faults/rle-large-stripe", "RLE segment too short for the picture"},
    {"JpegLsHugeClaim", "faults/jpegls-huge-claim", "picture larger than the decoding limit"},
    {"JpegLsClaimOtherThanFrameHeader", "faults/jpegls-large-claim", "JPEG frame size differs from the picture"},
    {"JpegLsHugeFrameHeader", "faults/jpegls-huge-frame", "picture larger than the decoding limit"},
};

String OnlyFile(const std::string& folder) {
    const std::vector<String> files = FixtureFiles(folder);
    EXPECT_EQ(files.size(), 1u) << folder;
    // front() on an empty vector is undefined, so a missing fixture gives an empty path. The
    // failure has been recorded by then.
    return files.empty() ? String() : files.front();
}

bool Has(const std::vector<std::string>& messages, const std::string& message) {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

class RefusedPixelData : public ::testing::TestWithParam<FaultCase> {};

TEST_P(RefusedPixelData, GivesNoPictureAndTellsWhy) {
    const FaultCase c = GetParam();
    // A limit on address space holds for a whole process, so it is set in a child and the other
    // tests keep their memory.
    testsupport::InChildProcess([&] {
        // Set before the record is made, so that reading the file and checking it both happen
        // under the cap.
        testsupport::CapAddressSpace(Headroom);
        const ImageRecord record(OnlyFile(c.folder));
        String why;
        EXPECT_FALSE(record.CreateDicomImage(why));
        EXPECT_EQ(why, String(c.reason));
        EXPECT_EQ(record.PictureFault(), String(c.reason));
    });
}

TEST_P(RefusedPixelData, IsFiledAndLoggedWithItsFileAndReason) {
    const FaultCase c = GetParam();
    testsupport::InChildProcess([&] {
        testsupport::CapAddressSpace(Headroom);
        // Capturing starts before filing, so the message is caught whether filing or loading the
        // volume writes it.
        const RawLogCapture log;
        const String file = OnlyFile(c.folder);
        // A refused picture doesn't keep the file out of the directory: its series is still there,
        // but is not monochrome and loads no volume.
        const DicomDirectory::Pointer directory = FiledDirectory({file});
        const ImportDicomSeries::Pointer series = OnlySeries(*directory);
        // This leaves only the lambda, which is enough to keep the calls below off a null series.
        ASSERT_TRUE(series);
        EXPECT_FALSE(series->IsMonochrome());
        EXPECT_FALSE(series->LoadVolume());
        const std::vector<std::string> messages = log.Messages();
        EXPECT_TRUE(Has(messages, "Skipping the picture of " + std::string(file.c_str()) + " (" + c.reason + ")"))
            << ::testing::PrintToString(messages);
    });
}

// Seven cases times two tests give 14 tests. The name function ends each with its case, as in
// GivesNoPictureAndTellsWhy/RleHugeClaim, so names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(PixelDataFault, RefusedPixelData, ::testing::ValuesIn(FaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// Pictures that pass the checks: (folder, frames, width).
struct AcceptedCase {
    const char* name;
    const char* folder;
    // unsigned long is what DicomImage returns for both counts, so the comparisons mix no signed
    // and unsigned types.
    unsigned long frames;
    unsigned long width;
};

void PrintTo(const AcceptedCase& c, std::ostream* out) { *out << c.name; }

class AcceptedPixelData : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedPixelData, DecodesEveryFrame) {
    const AcceptedCase c = GetParam();
    const ImageRecord record(OnlyFile(c.folder));
    String why;
    const std::shared_ptr<DicomImage> picture = record.CreateDicomImage(why);
    // Prints the reason on failure, and stops before a null picture is used.
    ASSERT_TRUE(picture) << why;
    EXPECT_EQ(picture->getFrameCount(), c.frames);
    EXPECT_EQ(picture->getWidth(), c.width);
    EXPECT_TRUE(record.PictureFault().empty());
}

// These hold the checks from the other side: a 15-frame dose and a picture 4096 wide must still
// decode, so a limit drawn too tight fails here.
const AcceptedCase AcceptedCases[] = {
    {"TheRleDoseUnchanged", "faults/rle-dose", 15, 10},
    {"ALargeTrueRlePicture", "faults/rle-large", 1, 4096},
};

INSTANTIATE_TEST_SUITE_P(PixelDataFault, AcceptedPixelData, ::testing::ValuesIn(AcceptedCases),
                         [](const ::testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

}  // namespace
