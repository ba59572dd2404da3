// Volume cache files against an independent writer and reader
// (tests/tools/volume_cache.py: struct and zlib), and against files that are
// cut, refused or cannot be written.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/AllocationCap.h"
#include "support/ChildProcess.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/VolumeCacheTool.h"
#include "foundation/codec/CompressedBuffer.h"
#include "volume/data/BasicVolumeTexture.h"
#include "foundation/files/FileReplacement.h"
#include "volume/data/VolumeCacheContents.h"
#include "volume/data/VolumeCacheFile.h"
#include "volume/support/WriteWhileReading.h"

namespace {

namespace fs = std::filesystem;
using Volume = BasicVolumeTexture::Pointer;

const char* const StoredHash = "0123456789ABCDEF0123456789ABCDEF01234567";

// A file path of this test's own below the working directory.
std::string TestFile(const std::string& name) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string file = std::string("cache-") + info->test_suite_name() + "-" + info->name() + "-" + name;
    for (char& c : file)
        if (c == '/') c = '-';
    return (fs::current_path() / file).string();
}

using testsupport::HelperRead;
using testsupport::HelperWrite;
using testsupport::Hex;
using testsupport::HexDoubles;

Volume MakeVolume(const glm::ivec3& dimensions) {
    auto volume = std::make_shared<BasicVolumeTexture>("");
    volume->name = "Chest CT";
    volume->dimensions = dimensions;
    volume->AllocateVoxels();
    for (std::size_t i = 0; i < volume->voxels.size(); ++i) volume->voxels[i] = 0.25f * float(i) - 3.0f;
    volume->spacing = {0.5, 0.75, 2.5};
    volume->SetStoredTriples({glm::dvec3(1.0, 2.0, 3.0), glm::dvec3(-4.5, 5.25, 0.1), glm::dvec3(7.0, 8.0, 9.0)});
    volume->pixelType = GL_FLOAT;
    volume->pixelFormat = GL_RED;
    volume->internalFormat = GL_R32F;
    volume->levelCount = 3;
    volume->dataMinimum = -1024.0;
    volume->dataMaximum = 3071.0;
    return volume;
}

// Everything a cache file can change in a volume, for "unchanged" checks.
struct Snapshot {
    std::string name, hash;
    glm::ivec3 dimensions;
    glm::dvec3 spacing;
    BasicVolumeTexture::StoredTriples triples;
    std::vector<float> voxels;
    std::uint32_t pixelType, pixelFormat, internalFormat;
    std::int32_t levelCount;
    double minimum, maximum;

    explicit Snapshot(BasicVolumeTexture& v)
        : name(v.name), hash(v.GetKeptHash()), dimensions(v.dimensions), spacing(v.spacing),
          triples(v.GetStoredTriples()), voxels(v.voxels.begin(), v.voxels.end()), pixelType(v.pixelType),
          pixelFormat(v.pixelFormat), internalFormat(v.internalFormat), levelCount(v.levelCount),
          minimum(v.dataMinimum), maximum(v.dataMaximum) {}
    bool operator==(const Snapshot&) const = default;
};

// A distinctive helper-made file: every field differs from MakeVolume's.
const char* const HelperFields = R"({"name": "Head MR", "hash": "0123456789ABCDEF0123456789ABCDEF01234567",
    "dims": [3, 2, 2], "spacing": [0.1, 0.2, 0.3],
    "triples": [[1.5, -2.5, 3.5], [4.0, 5.0, 6.0], [-7.0, 8.0, -9.0]],
    "voxels": [0.0, 1.0, 2.0, 3.0, 4.0, 5.0, -6.0, 7.5, 8.25, 9.0, 10.0, 1e30],
    "pixel_type": 5126, "pixel_format": 6403, "internal_format": 33325, "levels": 7,
    "min": -1000.5, "max": 2000.25)";

std::string HelperJson(const std::string& extra = "") { return std::string(HelperFields) + extra + "}"; }

TEST(VolumeCacheWrite, ZeroVolumeFileEqualsTheIndependentWritersBytes) {
    auto volume = std::make_shared<BasicVolumeTexture>("");
    volume->name = "Zero";
    volume->dimensions = {2, 2, 2};
    volume->AllocateVoxels();
    volume->spacing = {1.0, 1.0, 1.0};
    volume->internalFormat = GL_R32F;
    volume->levelCount = 1;
    const std::string ours = TestFile("ours"), theirs = TestFile("theirs");
    ASSERT_TRUE(WriteVolumeSet(ours, volume));
    // The writer computes the hash a volume does not have yet.
    const std::string hash = volume->GetKeptHash();
    ASSERT_EQ(hash.size(), 40u);
    const std::vector<std::size_t> offsets = HelperWrite(
        theirs, R"({"name": "Zero", "hash": ")" + hash +
                    R"(", "dims": [2, 2, 2], "voxels": [0, 0, 0, 0, 0, 0, 0, 0], "levels": 1, "max": 1.0})");
    const std::string expected = testsupport::ReadFileText(theirs);
    ASSERT_EQ(offsets.size(), 15u);
    // Version 4, name 9 + 4, hash 9 + 40, geometry 12 + 24 + 72: the block
    // starts at byte 174 with 8 bytes of sizes, uncompressed size 32.
    EXPECT_EQ(offsets[7], 174u);
    EXPECT_EQ(offsets.back() - offsets[8], 16u + 16u);
    EXPECT_EQ(Hex(expected.data() + 178, 4), "20000000");
    const std::string written = testsupport::ReadFileText(ours);
    EXPECT_EQ(Hex(written.data(), written.size()), Hex(expected.data(), expected.size()));
    EXPECT_FALSE(fs::exists(TemporaryPathFor(ours)));
}

TEST(VolumeCacheWrite, IndependentReaderSeesEveryField) {
    Volume volume = MakeVolume({5, 3, 2});
    volume->SetKeptHash(StoredHash);
    const std::string path = TestFile("file");
    ASSERT_TRUE(WriteVolumeSet(path, volume));
    std::map<std::string, std::string> fields = HelperRead(path);
    EXPECT_EQ(fields["version"], "1");
    EXPECT_EQ(fields["name"], Hex("Chest CT", 8));
    // A hash the volume already keeps is written as it is.
    EXPECT_EQ(fields["hash"], StoredHash);
    EXPECT_EQ(fields["dims"], "5 3 2");
    EXPECT_EQ(HexDoubles(fields["spacing"]), (std::vector<double>{0.5, 0.75, 2.5}));
    EXPECT_EQ(HexDoubles(fields["triple1"]), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(HexDoubles(fields["triple2"]), (std::vector<double>{-4.5, 5.25, 0.1}));
    EXPECT_EQ(HexDoubles(fields["triple3"]), (std::vector<double>{7.0, 8.0, 9.0}));
    EXPECT_EQ(fields["voxels"], Hex(volume->voxels.data(), volume->voxels.size() * sizeof(float)));
    EXPECT_EQ(fields["block"].substr(fields["block"].find(' ') + 1), "120");
    EXPECT_EQ(fields["formats"], std::to_string(GL_FLOAT) + " " + std::to_string(GL_RED) + " " + std::to_string(GL_R32F));
    EXPECT_EQ(fields["levels"], "3");
    EXPECT_EQ(HexDoubles(fields["range"]), (std::vector<double>{-1024.0, 3071.0}));
}

TEST(VolumeCacheWrite, NothingToWriteGivesFalseAndNoFile) {
    const std::string path = TestFile("file");
    EXPECT_FALSE(WriteVolumeSet(path, nullptr));
    EXPECT_FALSE(WriteVolumeSet(path, std::make_shared<BasicVolumeTexture>("")));
    EXPECT_FALSE(fs::exists(path));
}

TEST(VolumeCacheWrite, UncreatableFileGivesFalse) {
    const std::string path = TestFile("missing-folder") + "/file";
    EXPECT_FALSE(WriteVolumeSet(path, MakeVolume({2, 2, 2})));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(TemporaryPathFor(path)));
}

// The file-size limit makes a write fail part way, as a full disk would.
TEST(VolumeCacheWrite, FailedWriteLeavesTheOldFileAndNoPartialFile) {
    testsupport::InChildProcess([] {
        const std::string path = (fs::current_path() / "cache").string();
        Volume old = MakeVolume({2, 2, 2});
        ASSERT_TRUE(WriteVolumeSet(path, old));
        const std::string before = testsupport::ReadFileText(path);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{200, 200};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        Volume large = MakeVolume({64, 64, 8});
        EXPECT_FALSE(WriteVolumeSet(path, large));
        EXPECT_EQ(testsupport::ReadFileText(path), before);
        EXPECT_FALSE(fs::exists(TemporaryPathFor(path)));
    });
}

TEST(VolumeCacheRead, IndependentWritersFileReadsBackFieldByField) {
    const std::string path = TestFile("file");
    HelperWrite(path, HelperJson());
    Volume volume = MakeVolume({2, 2, 2});
    ASSERT_TRUE(ReadVolumeSet(path, volume));
    EXPECT_EQ(volume->name, "Head MR");
    // Taken as the volume's own without comparing it with the voxels.
    EXPECT_EQ(volume->GetKeptHash(), StoredHash);
    EXPECT_EQ(volume->GetHash(), StoredHash);
    EXPECT_EQ(volume->dimensions, glm::ivec3(3, 2, 2));
    EXPECT_EQ(volume->spacing, glm::dvec3(0.1, 0.2, 0.3));
    const BasicVolumeTexture::StoredTriples triples = volume->GetStoredTriples();
    EXPECT_EQ(triples[0], glm::dvec3(1.5, -2.5, 3.5));
    EXPECT_EQ(triples[1], glm::dvec3(4.0, 5.0, 6.0));
    EXPECT_EQ(triples[2], glm::dvec3(-7.0, 8.0, -9.0));
    EXPECT_EQ(std::vector<float>(volume->voxels.begin(), volume->voxels.end()),
              (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, -6.0f, 7.5f, 8.25f, 9.0f, 10.0f, 1e30f}));
    EXPECT_EQ(volume->pixelType, GLenum(GL_FLOAT));
    EXPECT_EQ(volume->pixelFormat, GLenum(GL_RED));
    EXPECT_EQ(volume->internalFormat, GLenum(GL_R16F));
    EXPECT_EQ(volume->levelCount, 7);
    EXPECT_EQ(volume->dataMinimum, -1000.5);
    EXPECT_EQ(volume->dataMaximum, 2000.25);
}

// A block that inflates to more than the volume's voxels gives its first ones.
TEST(VolumeCacheRead, BlockLargerThanTheVolumeGivesItsFirstVoxels) {
    const std::string path = TestFile("file");
    HelperWrite(path, HelperJson(", \"dims\": [3, 2, 1]"));
    Volume volume = MakeVolume({2, 2, 2});
    ASSERT_TRUE(ReadVolumeSet(path, volume));
    EXPECT_EQ(volume->dimensions, glm::ivec3(3, 2, 1));
    EXPECT_EQ(std::vector<float>(volume->voxels.begin(), volume->voxels.end()),
              (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}));
}

TEST(VolumeCacheRead, OwnFileReadsBackIntoAnotherVolume) {
    Volume source = MakeVolume({7, 5, 3});
    const std::string path = TestFile("file");
    ASSERT_TRUE(WriteVolumeSet(path, source));
    Volume target = std::make_shared<BasicVolumeTexture>("");
    ASSERT_TRUE(ReadVolumeSet(path, target));
    EXPECT_EQ(Snapshot(*target), Snapshot(*source));
}

struct FormatCase {
    const char* name;
    GLenum stored;
    GLenum pixelFormat;
    GLenum internalFormat;
    friend void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }
};

class VolumeCacheLegacyFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(VolumeCacheLegacyFormat, ReadsAsTheFormatInUse) {
    const std::string path = TestFile("file");
    HelperWrite(path, HelperJson(", \"pixel_format\": " + std::to_string(GetParam().stored)));
    Volume volume = MakeVolume({2, 2, 2});
    ASSERT_TRUE(ReadVolumeSet(path, volume));
    EXPECT_EQ(volume->pixelFormat, GetParam().pixelFormat);
    EXPECT_EQ(volume->internalFormat, GetParam().internalFormat);
}

// The stored internal format is GL_R16F: it stays unless the format is a legacy one.
INSTANTIATE_TEST_SUITE_P(
    Formats, VolumeCacheLegacyFormat,
    ::testing::Values(FormatCase{"Alpha", GL_ALPHA, GL_RED, GL_R32F},
                      FormatCase{"Luminance", GL_LUMINANCE, GL_RED, GL_R32F},
                      FormatCase{"Alpha8", GL_ALPHA8, GL_RED, GL_R32F},
                      FormatCase{"Alpha12", GL_ALPHA12, GL_RED, GL_R32F},
                      FormatCase{"Alpha16", GL_ALPHA16, GL_RED, GL_R32F},
                      FormatCase{"Luminance8", GL_LUMINANCE8, GL_RED, GL_R32F},
                      FormatCase{"Luminance12", GL_LUMINANCE12, GL_RED, GL_R32F},
                      FormatCase{"Luminance16", GL_LUMINANCE16, GL_RED, GL_R32F},
                      FormatCase{"Intensity", GL_INTENSITY, GL_RED, GL_R32F},
                      FormatCase{"Intensity8", GL_INTENSITY8, GL_RED, GL_R32F},
                      FormatCase{"Intensity12", GL_INTENSITY12, GL_RED, GL_R32F},
                      FormatCase{"Intensity16", GL_INTENSITY16, GL_RED, GL_R32F},
                      FormatCase{"Alpha4Stays", GL_ALPHA4, GL_ALPHA4, GL_R16F},
                      FormatCase{"Luminance4Stays", GL_LUMINANCE4, GL_LUMINANCE4, GL_R16F},
                      FormatCase{"Intensity4Stays", GL_INTENSITY4, GL_INTENSITY4, GL_R16F},
                      FormatCase{"RedStays", GL_RED, GL_RED, GL_R16F}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::string extra;  // JSON fields over the distinctive file's
    friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

class VolumeCacheRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(VolumeCacheRefused, GivesFalseAndLeavesTheVolumeUnchanged) {
    const std::string path = TestFile("file");
    HelperWrite(path, HelperJson(GetParam().extra));
    Volume volume = MakeVolume({2, 2, 2});
    volume->SetKeptHash("FEDCBA9876543210FEDCBA9876543210FEDCBA98");
    const Snapshot before(*volume);
    EXPECT_FALSE(ReadVolumeSet(path, volume));
    EXPECT_EQ(Snapshot(*volume), before);
}

// "deadbeef" inflated: not a zlib stream. "789c0300..." is the zlib stream
// of no bytes, claimed as 48.
INSTANTIATE_TEST_SUITE_P(
    Files, VolumeCacheRefused,
    ::testing::Values(RefusedCase{"Version2", ", \"version\": 2"},
                      RefusedCase{"Version0", ", \"version\": 0"},
                      RefusedCase{"FailedCompression", ", \"block\": \"failed\""},
                      RefusedCase{"ShortBlock", ", \"block\": \"short\""},
                      RefusedCase{"NegativeDimension", ", \"dims\": [3, -2, -2]"},
                      RefusedCase{"ZeroDimension", ", \"dims\": [3, 0, 2]"},
                      RefusedCase{"MoreVoxelsThanTheBlock", ", \"dims\": [3, 2, 3]"},
                      RefusedCase{"BlockNotZlib", R"(, "block": "raw", "block_hex": "deadbeef",
                                      "compressed_size": 4, "uncompressed_size": 48)"},
                      RefusedCase{"EmptyBlock", R"(, "block": "raw", "block_hex": "789c030000000001",
                                      "compressed_size": 8, "uncompressed_size": 48)"},
                      RefusedCase{"BlockLongerThanTheFile", R"(, "block": "raw", "block_hex": "789c",
                                      "compressed_size": 100000, "uncompressed_size": 48)"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Whether some log line names the file and gives the reason.
bool LoggedWithReason(const testsupport::LogCapture& log, const std::string& path, const std::string& reason) {
    bool named = false, reasoned = false;
    for (const std::string& message : log.Messages()) {
        named = named || message.find(path) != std::string::npos;
        reasoned = reasoned || message.find(reason) != std::string::npos;
    }
    return named && reasoned;
}

// Reading the file in a child process under a 64 MiB allocation cap is
// refused: nothing large allocated, the volume as it was, the reason logged.
void ExpectRefusedUnallocated(const std::string& path, const std::string& reason) {
    testsupport::InChildProcess([&] {
        Volume volume = MakeVolume({2, 2, 2});
        const Snapshot before(*volume);
        testsupport::LogCapture log;
        const testsupport::AllocationCap cap(std::size_t(64) << 20);
        ASSERT_TRUE(cap.Installed());
        EXPECT_FALSE(ReadVolumeSet(path, volume));
        EXPECT_FALSE(cap.Exceeded());
        EXPECT_EQ(Snapshot(*volume), before);
        EXPECT_TRUE(LoggedWithReason(log, path, reason)) << testing::PrintToString(log.Messages());
    });
}

// 1024 x 1024 x 1023 float voxels: just below the 4 GiB a block can hold.
const std::string HugeDimensions = ", \"dims\": [1024, 1024, 1023]";
const std::string HugeBlockBytes = "4290772992";

// A file of a few hundred bytes whose block claims 4 GiB of voxels from 40
// bytes of data: far beyond what deflate can expand 40 bytes to. It is
// refused before anything of the claimed size is allocated.
TEST(VolumeCacheRead, ClaimBeyondWhatTheBlockCanInflateToIsRefusedUnallocated) {
    const std::string path = TestFile("file");
    HelperWrite(path, HelperJson(HugeDimensions + R"(, "block": "raw", "block_hex": ")" + std::string(80, '7') +
                                 R"(", "compressed_size": 40, "uncompressed_size": )" + HugeBlockBytes));
    ASSERT_LT(fs::file_size(path), 400u);
    ExpectRefusedUnallocated(path, "40 compressed bytes cannot hold the 4290772992 bytes");
}

// A block that could rightly hold 4 GiB of voxels (about 4 MiB of data) in
// a process that cannot have them: the reader fails cleanly and says why,
// so that the caller can load the volume another way.
TEST(VolumeCacheRead, VolumeTooLargeForMemoryFailsCleanly) {
    if (!testsupport::AllocationCap::RefusesLargeAllocations())
        GTEST_SKIP() << "sanitizer allocators end the process on a failed allocation";
    const std::string path = TestFile("file");
    const std::size_t compressed = 4290772992u / MaxDeflateRatio + 1;
    HelperWrite(path, HelperJson(HugeDimensions + R"(, "block": "raw", "block_hex": "789c)" +
                                 std::string((compressed - 2) * 2, '0') + R"(", "compressed_size": )" +
                                 std::to_string(compressed) + R"(, "uncompressed_size": )" + HugeBlockBytes));
    testsupport::InChildProcess([&] {
        Volume volume = MakeVolume({2, 2, 2});
        const Snapshot before(*volume);
        testsupport::LogCapture log;
        const testsupport::AllocationCap cap(std::size_t(256) << 20);
        ASSERT_TRUE(cap.Installed());
        EXPECT_FALSE(ReadVolumeSet(path, volume));
        EXPECT_EQ(Snapshot(*volume), before);
        EXPECT_TRUE(LoggedWithReason(log, path, "not enough memory")) << testing::PrintToString(log.Messages());
    });
}

struct ZeroFilledCase {
    const char* name;
    std::int32_t x, y, z;
    std::string reason;
    friend void PrintTo(const ZeroFilledCase& c, std::ostream* out) { *out << c.name; }
};

class VolumeCacheZeroFilled : public ::testing::TestWithParam<ZeroFilledCase> {};

// Files of 178 bytes, a header and zeros, whose dimensions claim more than
// the file can hold: each is refused with its reason before anything of the
// claimed size is allocated, and the volume is left as it was.
TEST_P(VolumeCacheZeroFilled, IsRefusedWithItsReasonUnallocated) {
    const ZeroFilledCase& c = GetParam();
    const std::string path = TestFile("file");
    const std::string bytes = testsupport::ZeroFilledCache(c.x, c.y, c.z, 178);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_EQ(fs::file_size(path), 178u);
    ExpectRefusedUnallocated(path, "Volume cache: " + c.reason);
}

// 0x40000000 x 0x40000000 x 4 voxels are 2^62, whose bytes as floats wrap
// to none in 64 bits: the empty block then seemed to hold them all. Three
// largest dimensions wrap the count itself.
INSTANTIATE_TEST_SUITE_P(
    Files, VolumeCacheZeroFilled,
    ::testing::Values(
        ZeroFilledCase{"BytesWrappingToNone", 0x40000000, 0x40000000, 4,
                       "dimensions 1073741824 x 1073741824 x 4 are more voxels than a block holds"},
        ZeroFilledCase{"CountWrapping", 0x7fffffff, 0x7fffffff, 0x7fffffff,
                       "dimensions 2147483647 x 2147483647 x 2147483647 are more voxels than a block holds"},
        ZeroFilledCase{"FourGibibytes", 0x4000, 0x4000, 4,
                       "dimensions 16384 x 16384 x 4 are more voxels than a block holds"},
        ZeroFilledCase{"BlockSizesOfNothing", 1024, 1024, 1023,
                       "the 40 bytes left in the file cannot hold the 4290772992 bytes of voxels claimed"}),
    [](const ::testing::TestParamInfo<ZeroFilledCase>& info) { return std::string(info.param.name); });

// What the standard library throws inside the reading (here a stream set to
// throw at a short read) ends the reading as a refusal with its reason.
TEST(VolumeCacheRead, ExceptionInsideTheReadingIsALoggedRefusal) {
    const std::string bytes = testsupport::ZeroFilledCache(2, 2, 2, 100);
    std::istringstream stream(bytes, std::ios::binary);
    stream.exceptions(std::ios::failbit | std::ios::badbit);
    stream.seekg(4);
    testsupport::LogCapture log;
    std::optional<VolumeCacheContents> contents;
    EXPECT_NO_THROW(contents = ReadVolumeCacheContents(stream, bytes.size()));
    EXPECT_FALSE(contents);
    bool logged = false;
    for (const std::string& message : log.Messages())
        logged = logged || message.find("Volume cache: ") != std::string::npos;
    EXPECT_TRUE(logged) << testing::PrintToString(log.Messages());
}

// A cache written by another version of the program is refused with a line
// that names the file and both versions; so is a file too short to hold
// its version. A missing file is the usual case and says nothing.
TEST(VolumeCacheRead, ACacheOfAnotherVersionIsRefusedWithALine) {
    struct Case {
        const char* name;
        std::string extra;
        std::string reason;
    };
    for (const Case& c : {Case{"version 2", ", \"version\": 2", "(version 2, this program reads version 1)"},
                          Case{"version 0", ", \"version\": 0", "(version 0, this program reads version 1)"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = TestFile("other-version");
        HelperWrite(path, HelperJson(c.extra));
        Volume volume = MakeVolume({2, 2, 2});
        testsupport::LogCapture log;
        EXPECT_FALSE(ReadVolumeSet(path, volume));
        EXPECT_TRUE(log.HasMessage("Volume cache cannot be read: " + path + " " + c.reason))
            << testing::PrintToString(log.Messages());
    }
    const std::string shortFile = TestFile("three-bytes");
    std::ofstream(shortFile, std::ios::binary | std::ios::trunc) << "abc";
    Volume volume = MakeVolume({2, 2, 2});
    testsupport::LogCapture log;
    EXPECT_FALSE(ReadVolumeSet(shortFile, volume));
    EXPECT_TRUE(log.HasMessage("Volume cache cannot be read: " + shortFile + " (3 bytes hold no version)"))
        << testing::PrintToString(log.Messages());
    testsupport::LogCapture quiet;
    EXPECT_FALSE(ReadVolumeSet(TestFile("missing"), volume));
    EXPECT_TRUE(quiet.Messages().empty()) << testing::PrintToString(quiet.Messages());
}

TEST(VolumeCacheRead, EmptyOrMissingFileGivesFalse) {
    Volume volume = MakeVolume({2, 2, 2});
    const Snapshot before(*volume);
    const std::string empty = TestFile("empty");
    std::ofstream(empty, std::ios::binary | std::ios::trunc).flush();
    EXPECT_FALSE(ReadVolumeSet(empty, volume));
    EXPECT_FALSE(ReadVolumeSet(TestFile("missing"), volume));
    EXPECT_FALSE(ReadVolumeSet(TestFile("file"), nullptr));
    EXPECT_EQ(Snapshot(*volume), before);
}

// A file cut at the end of each field, or one byte before it, is refused
// whole; only the complete file reads.
TEST(VolumeCacheRead, FileCutAtAnyFieldBoundaryIsRefused) {
    const std::string whole = TestFile("whole"), cut = TestFile("cut");
    const std::vector<std::size_t> offsets = HelperWrite(whole, HelperJson());
    ASSERT_EQ(offsets.size(), 15u);
    const std::string bytes = testsupport::ReadFileText(whole);
    for (std::size_t offset : offsets) {
        for (std::size_t length : {offset - 1, offset}) {
            std::ofstream(cut, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(length));
            Volume volume = MakeVolume({2, 2, 2});
            const Snapshot before(*volume);
            const bool read = ReadVolumeSet(cut, volume);
            EXPECT_EQ(read, length == bytes.size()) << "cut at " << length;
            if (!read) {
                EXPECT_EQ(Snapshot(*volume), before) << "cut at " << length;
            }
        }
    }
}

// Other threads read a volume's stored triples and hash while a cache is
// read into it: each read sees the old or the new value whole (and a
// ThreadSanitizer build sees every access ordered).
TEST(VolumeCacheThreads, TriplesAndHashAreReadWholeDuringARead) {
    const std::string path = TestFile("file");
    HelperWrite(path, HelperJson());
    Volume volume = MakeVolume({2, 2, 2});
    volume->SetKeptHash("FEDCBA9876543210FEDCBA9876543210FEDCBA98");
    const BasicVolumeTexture::StoredTriples before = volume->GetStoredTriples();
    const BasicVolumeTexture::StoredTriples after{glm::dvec3(1.5, -2.5, 3.5), glm::dvec3(4.0, 5.0, 6.0),
                                                  glm::dvec3(-7.0, 8.0, -9.0)};
    testsupport::WriteWhileReading(
        20, [&](int) { EXPECT_TRUE(ReadVolumeSet(path, volume)); },
        [&] {
            const BasicVolumeTexture::StoredTriples triples = volume->GetStoredTriples();
            EXPECT_TRUE(triples == before || triples == after);
            const String hash = volume->GetKeptHash();
            EXPECT_TRUE(hash == StoredHash || hash == "FEDCBA9876543210FEDCBA9876543210FEDCBA98") << hash;
        });
    EXPECT_EQ(volume->GetStoredTriples(), after);
}

// A cache written later from a snapshot: the same bytes as the volume
// written at once, whatever becomes of the volume in between.
TEST(VolumeCacheSnapshot, AWriteFromASnapshotOnAnotherThreadIsByteIdenticalToTheDirectWrite) {
    const Volume volume = MakeVolume({7, 5, 3});
    const std::string direct = TestFile("direct"), later = TestFile("later");
    std::optional<VolumeCacheContents> snapshot = TakeVolumeCacheSnapshot(volume);
    ASSERT_TRUE(snapshot);
    ASSERT_TRUE(WriteVolumeSet(direct, volume));
    bool written = false;
    std::thread([&] { written = WriteVolumeCache(later, *snapshot); }).join();
    ASSERT_TRUE(written);
    const std::string expected = testsupport::ReadFileText(direct);
    ASSERT_GT(expected.size(), 200u);
    EXPECT_TRUE(testsupport::ReadFileText(later) == expected);
    EXPECT_FALSE(fs::exists(TemporaryPathFor(later)));
}

TEST(VolumeCacheSnapshot, TheSnapshotKeepsTheVolumeAsItWasWhenTaken) {
    const Volume volume = MakeVolume({7, 5, 3});
    const std::string before = TestFile("before"), after = TestFile("after");
    ASSERT_TRUE(WriteVolumeSet(before, volume));
    std::optional<VolumeCacheContents> snapshot = TakeVolumeCacheSnapshot(volume);
    ASSERT_TRUE(snapshot);
    // What a filter or a mask stroke may do to the volume meanwhile.
    volume->voxels[4] = 99.0f;
    volume->name = "Renamed";
    volume->dataMaximum = 1.0;
    ASSERT_TRUE(WriteVolumeCache(after, *snapshot));
    EXPECT_TRUE(testsupport::ReadFileText(after) == testsupport::ReadFileText(before));
}

TEST(VolumeCacheSnapshot, AVolumeWithoutVoxelsGivesNoSnapshotAndNoFile) {
    EXPECT_FALSE(TakeVolumeCacheSnapshot(nullptr));
    EXPECT_FALSE(TakeVolumeCacheSnapshot(std::make_shared<BasicVolumeTexture>("")));
    const std::string path = TestFile("empty");
    EXPECT_FALSE(WriteVolumeCache(path, VolumeCacheContents{}));
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
