// Headers that claim more than their files hold are refused before the
// reader allocates for them, with a log line; geometry that is not a number
// ITK refuses itself, which the readers pass on as none.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <ostream>
#include <string>
#include <tuple>

#include "import/nifti/NiftiCollection.h"
#include "import/nifti/VolumeFileCollection.h"
#include "import/nifti/VolumeFileReaders.h"
#include "import/support/VolumeFixtures.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"

namespace {

using importtest::VolumeFixture;
using ReaderFunction = NiftiFile::Pointer (*)(const String&);

struct HostileCase {
    const char* name;
    const char* file;
    ReaderFunction reader;
    const char* logged;  // what follows the path in the refusal line; none for ITK's own refusals
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

constexpr const char* SizeRefusal = " needs ";

const HostileCase hostileCases[] = {
    {"NiftiClaimingFourGigabytes", "hostile/huge.nii", &ReadNiftiImage, SizeRefusal},
    {"MetaImageClaimingFourGigabytes", "hostile/huge.mha", &ReadMetaImage, SizeRefusal},
    {"MetaImageWithShortRawFile", "hostile/huge.mhd", &ReadMetaImage, SizeRefusal},
    {"NrrdClaimingFourGigabytes", "hostile/huge.nrrd", &ReadNrrdImage, SizeRefusal},
    {"GzipNrrdBeyondZlibsLargestRatio", "hostile/huge.gzip.nrrd", &ReadNrrdImage, SizeRefusal},
    {"MetaImageSizesOverflowing", "hostile/overflow.mha", &ReadMetaImage, SizeRefusal},
    // The NRRD library finds the overflow in the header itself.
    {"NrrdSizesOverflowing", "hostile/overflow.nrrd", &ReadNrrdImage, nullptr},
    {"NiftiTruncated", "hostile/truncated.nii", &ReadNiftiImage, SizeRefusal},
    {"MetaImageTruncated", "hostile/truncated.mha", &ReadMetaImage, SizeRefusal},
    {"NrrdTruncated", "hostile/truncated.nrrd", &ReadNrrdImage, SizeRefusal},
    // ITK's NRRD reader fails on it only after leaking its header state.
    {"NrrdGzipTruncated", "hostile/truncated.gzip.nrrd", &ReadNrrdImage, SizeRefusal},
    {"NiftiNanSpacing", "hostile/nanspacing.nii", &ReadNiftiImage, nullptr},
    {"MetaImageNanSpacing", "hostile/nanspacing.mha", &ReadMetaImage, nullptr},
    {"MetaImageNanOrigin", "hostile/nanorigin.mha", &ReadMetaImage, nullptr},
    {"NrrdNanSpacing", "hostile/nanspacing.nrrd", &ReadNrrdImage, nullptr},
};

bool HasRefusal(const testsupport::LogCapture& log, const String& path, const std::string& logged) {
    const std::string start = "Refusing volume file: " + path + logged;
    for (const std::string& message : log.Messages())
        if (message.rfind(start, 0) == 0) return true;
    return false;
}

class HostileVolumeFiles : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileVolumeFiles, AreRefusedWithALogLineWhenTheSizeIsOurs) {
    const HostileCase& c = GetParam();
    const testsupport::LogCapture log;
    const String path = VolumeFixture(c.file);
    EXPECT_FALSE(c.reader(path));
    if (c.logged)
        EXPECT_TRUE(HasRefusal(log, path, c.logged)) << ::testing::PrintToString(log.Messages());
    else
        EXPECT_TRUE(log.Messages().empty()) << ::testing::PrintToString(log.Messages());
}

TEST_P(HostileVolumeFiles, AreSkippedByTheScan) {
    NiftiCollection collection;
    EXPECT_FALSE(AddVolumeFileToCollection(collection, VolumeFixture("hostile"), VolumeFixture(GetParam().file)));
    EXPECT_EQ(collection.GetFileCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Headers, HostileVolumeFiles, ::testing::ValuesIn(hostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// A whole volume file and the same cut short: the whole one reads, every cut
// is refused with its reason, before ITK reads a voxel.
struct CutFormat {
    const char* name;
    const char* stem;    // "whole" and "whole-cut<N>" with the ending
    const char* ending;
    ReaderFunction reader;
    const char* logged;  // what follows the path in the refusal line
};

void PrintTo(const CutFormat& c, std::ostream* out) { *out << c.name; }

constexpr const char* DamageRefusal = " (its compressed data is cut short or damaged";

const CutFormat cutFormats[] = {
    {"Nifti", "hostile/cut/whole", ".nii", &ReadNiftiImage, SizeRefusal},
    {"NiftiGzip", "hostile/cut/whole", ".nii.gz", &ReadNiftiImage, DamageRefusal},
    {"MetaImageInline", "hostile/cut/whole", ".mha", &ReadMetaImage, SizeRefusal},
    {"MetaImageRawFile", "hostile/cut/whole", ".mhd", &ReadMetaImage, SizeRefusal},
    {"NrrdRaw", "hostile/cut/whole", ".nrrd", &ReadNrrdImage, SizeRefusal},
    {"NrrdGzip", "hostile/cut/whole", ".gzip.nrrd", &ReadNrrdImage, DamageRefusal},
};

// Bytes cut off: within a gzip trailer, all of it, into the data (as
// tests/tools/volume_fixtures.py writes them).
const int cutBytes[] = {1, 2, 4, 8, 9, 100};

using CutCase = std::tuple<CutFormat, int>;

class CutShortVolumeFiles : public ::testing::TestWithParam<CutCase> {
protected:
    const CutFormat& Format() const { return std::get<0>(GetParam()); }
    String File(const std::string& suffix) const { return VolumeFixture(Format().stem + suffix + Format().ending); }
};

TEST_P(CutShortVolumeFiles, AreRefusedWithTheirReasonWhileTheWholeFileReads) {
    const testsupport::LogCapture log;
    const NiftiFile::Pointer whole = Format().reader(File(""));
    ASSERT_TRUE(whole);
    importtest::ExpectVolume(*whole->GetImage(),
                             importtest::ReadExpectedVolume(std::string(Format().stem) + Format().ending));
    EXPECT_TRUE(log.Messages().empty()) << ::testing::PrintToString(log.Messages());

    const String cut = File("-cut" + std::to_string(std::get<1>(GetParam())));
    EXPECT_FALSE(Format().reader(cut));
    EXPECT_TRUE(HasRefusal(log, cut, Format().logged)) << ::testing::PrintToString(log.Messages());
    NiftiCollection collection;
    EXPECT_FALSE(AddVolumeFileToCollection(collection, VolumeFixture("hostile"), cut));
    EXPECT_EQ(collection.GetFileCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Truncations, CutShortVolumeFiles,
                         ::testing::Combine(::testing::ValuesIn(cutFormats), ::testing::ValuesIn(cutBytes)),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                             return std::string(std::get<0>(info.param).name) + "CutBy" +
                                    std::to_string(std::get<1>(info.param)) + "Bytes";
                         });

long PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The three measured cases claim 4 GB; refused, they cost the process no
// more than reading a header.
TEST(HostileVolumeFileMemory, StaysWithinAFewMegabytesOfTheStart) {
    testsupport::InChildProcess([] {
        const long start = PeakResidentKilobytes();
        NiftiCollection collection;
        for (const char* file : {"hostile/huge.nii", "hostile/huge.mha", "hostile/huge.nrrd"})
            EXPECT_FALSE(AddVolumeFileToCollection(collection, VolumeFixture("hostile"), VolumeFixture(file)));
        const long grown = PeakResidentKilobytes() - start;
        EXPECT_LT(grown, 16 * 1024) << "peak resident set grew by " << grown << " kB";
    });
}

}  // namespace
