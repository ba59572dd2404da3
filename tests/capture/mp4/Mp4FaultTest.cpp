// The MP4 writer when the file or the memory gives out: failed and short
// writes, a failed movie box, allocations refused, and a recording that
// reaches the 4 GiB the 32-bit layout can index.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "capture/mp4/H264TestStream.h"
#include "capture/mp4/Mp4BoxReader.h"
#include "capture/mp4/Mp4Muxer.h"
#include "capture/mp4/Mp4TestStreams.h"
#include "support/WorkingDirectoryScope.h"

namespace {

using testsupport::CommandOutput;

namespace fs = std::filesystem;
using mp4test::Box;
using mp4test::BoxFile;

// The track used throughout these tests. At 90000 ticks a second, the default duration of 3000 is
// one thirtieth of a second.
Mp4TrackInfo StreamTrack() {
    Mp4TrackInfo info;
    info.objectTypeIndication = 0x21;
    info.timeScale = 90000;
    info.defaultDuration = 3000;
    info.width = mp4test::TestStreamWidth;
    info.height = mp4test::TestStreamHeight;
    return info;
}

// Refuses allocations while armed; otherwise std::realloc.
std::atomic<bool> refuseAllocations{false};
// A refusal returns null without touching the block, as a failed realloc does, so the caller still
// owns its old memory and contents.
void* RefusingReallocate(void* block, std::size_t bytes) {
    return refuseAllocations.load() ? nullptr : std::realloc(block, bytes);
}

// Installs the refusing allocator for its lifetime. Installing it refuses nothing by itself: tests
// switch refusal on around the one call that should fail. The destructor clears the flag as well,
// because it is global and would carry over into the next test.
class RefusedAllocations {
public:
    RefusedAllocations() { Mp4Muxer::SetReallocate(&RefusingReallocate); }
    ~RefusedAllocations() {
        refuseAllocations = false;
        Mp4Muxer::SetReallocate(nullptr);
    }
    void Refuse(bool refuse) { refuseAllocations = refuse; }
};

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before another process reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Has ffprobe decode the video and count the frames. The options drop the key, so two frames give
// just "2" and a newline, which callers compare in full.
std::string FramesRead(const fs::path& path) {
    return CommandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                            "-of default=nw=1:nk=1 '" +
                            path.string() + "'");
}

// The movie's one track indexes `count` whole samples, the last ending
// where `moov` begins.
void ExpectIndexedSamples(const BoxFile& file, std::size_t count,
                          const std::vector<std::vector<std::uint8_t>>& samples) {
    ASSERT_TRUE(file.valid);
    // The order is fixed: child 0 comes before the media, child 1 is the media box and child 2 the
    // movie. A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_GE(file.root.children.size(), 3u);
    const Box& media = file.root.children[1];
    const Box& movie = file.root.children[2];
    ASSERT_EQ(movie.type, "moov");
    const Box* stco = movie.Find("trak/mdia/minf/stbl/stco");
    const Box* stsz = movie.Find("trak/mdia/minf/stbl/stsz");
    ASSERT_TRUE(stco && stsz);
    ASSERT_EQ(file.Field(*stco, 0), count);
    // The first sample starts at byte 40: the mdat box begins at 32 and its header takes 8 bytes.
    std::uint32_t expected = 40;
    for (std::size_t index = 0; index < count; ++index) {
        EXPECT_EQ(file.Field(*stco, 1 + index), expected);
        // Sizes start at field 2, because stsz has a common size and a count before its entries,
        // while stco has only a count.
        EXPECT_EQ(file.Field(*stsz, 2 + index), samples[index].size());
        expected += std::uint32_t(samples[index].size());
    }
    // The samples lie back to back, so the running sum must meet both the end of the media box and
    // the start of the movie box. A stale mdat size or leftover bytes of a refused sample would
    // break one of these.
    EXPECT_EQ(media.End(), expected);
    EXPECT_EQ(movie.offset, expected);
}

class Mp4Faults : public ::testing::Test {
protected:
    // Makes the stream anew in each test's own folder. A fatal failure here keeps the test body
    // from running, so the bodies may index the 30 units without checking.
    void SetUp() override {
        units_ = mp4test::AccessUnits(mp4test::MakeTestStream(folder_.Native("source.h264")));
        ASSERT_EQ(units_.size(), std::size_t(mp4test::TestStreamPictures));
    }

    // Adds the recorder's track and sets to a freshly opened writer.
    static void Prepare(Mp4Muxer::Handle* muxer) {
        ASSERT_NE(muxer, nullptr);
        ASSERT_EQ(Mp4Muxer::AddTrack(muxer, StreamTrack()), 0);
        ASSERT_EQ(Mp4Muxer::SetSps(muxer, 0), Mp4Muxer::Ok);
        ASSERT_EQ(Mp4Muxer::SetPps(muxer, 0), Mp4Muxer::Ok);
    }

    // The file offset where a sample begins, counted from 0: OffsetOf(0) is 40 and OffsetOf(2) is
    // 40 plus the sizes of units 0 and 1. It is also where the movie box starts once that many
    // samples are stored, so tests use it both to place a fault and to check where the file ends.
    std::uint64_t OffsetOf(std::size_t sample) const {
        std::uint64_t offset = 40;
        for (std::size_t index = 0; index < sample; ++index) offset += units_[index].size();
        return offset;
    }

    testsupport::WorkingDirectoryScope folder_;
    std::vector<std::vector<std::uint8_t>> units_;
};

}  // namespace

TEST_F(Mp4Faults, AFailedHeaderWriteClosesTheStreamOnceAndGivesNoWriter) {
    // The three offsets hit the first byte of the file, the middle of the first box and the start
    // of the mdat header at 32.
    for (const std::uint64_t failAt : {std::uint64_t(0), std::uint64_t(20), std::uint64_t(32)}) {
        mp4test::MemoryFile memory;
        memory.failAt = failAt;
        EXPECT_EQ(Mp4Muxer::Open(memory.Open()), nullptr) << failAt;
        EXPECT_EQ(memory.closes, 1) << failAt;
        EXPECT_EQ(memory.failures, 1) << failAt;
    }
}

// Sample k (1-based) is refused whole or after half its bytes.
struct SampleFault {
    // Also the suffix of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    std::size_t sample;
    bool halfAccepted;
};
// gtest finds this overload by the argument's type and prints the name in its messages; otherwise
// it would dump the struct's raw bytes.
void PrintTo(const SampleFault& fault, std::ostream* out) { *out << fault.name; }

class Mp4SampleFaults : public Mp4Faults, public ::testing::WithParamInterface<SampleFault> {};

TEST_P(Mp4SampleFaults, ARefusedSampleIsLeftOutAndTheFileEndsAfterTheOneBefore) {
    const SampleFault fault = GetParam();
    const std::size_t failing = fault.sample - 1;
    mp4test::MemoryFile memory;
    // With half accepted, the fault falls inside the sample: for a 1001-byte unit, 500 bytes are
    // stored before the refusal. Otherwise it falls on the sample's first byte.
    memory.failAt = OffsetOf(failing) + (fault.halfAccepted ? units_[failing].size() / 2 : 0);
    Mp4Muxer::Handle* muxer = Mp4Muxer::Open(memory.Open());
    Prepare(muxer);
    for (std::size_t index = 0; index < fault.sample; ++index) {
        const int status = Mp4Muxer::PutSample(muxer, 0, units_[index].data(), std::uint32_t(units_[index].size()),
                                               mp4test::RecorderDuration(index));
        // The failing sample is the last one put, so every status before it must be Ok.
        EXPECT_EQ(status, index == failing ? Mp4Muxer::WriteFailed : Mp4Muxer::Ok) << index;
    }
    EXPECT_EQ(Mp4Muxer::Close(muxer), Mp4Muxer::Ok);
    EXPECT_EQ(memory.closes, 1);

    // A stream cannot be cut shorter: the movie box lies over the refused
    // bytes and the file is read up to its end.
    const std::size_t movieEnd = std::size_t(OffsetOf(failing)) + mp4test::ReadU32(memory.bytes, OffsetOf(failing));
    ASSERT_LE(movieEnd, memory.bytes.size());
    const BoxFile file = mp4test::ReadBoxes(
        std::vector<std::uint8_t>(memory.bytes.begin(), memory.bytes.begin() + std::ptrdiff_t(movieEnd)));
    ExpectIndexedSamples(file, failing, units_);
    // When nothing of the sample was stored, nothing can be left behind the movie box.
    if (!fault.halfAccepted) EXPECT_EQ(memory.bytes.size(), file.bytes.size());
    const fs::path path = folder_.Native("recording.mp4");
    WriteBytes(path, file.bytes);
    // The pictures before the fault still decode, because without B pictures none of them depends
    // on a later one.
    EXPECT_EQ(FramesRead(path), std::to_string(failing) + "\n");
}

TEST_P(Mp4SampleFaults, ARegularFileIsCutBackToTheLastWholeSample) {
    const SampleFault fault = GetParam();
    const std::size_t failing = fault.sample - 1;
    const fs::path path = folder_.Native("recording.mp4");
    Mp4Muxer::Handle* muxer = Mp4Muxer::Open(std::fopen(path.c_str(), "wb"));
    Prepare(muxer);

    // The file size limit makes the kernel refuse the write as a full disk
    // would, after the bytes below the limit.
    struct sigaction ignore {}, saved {};
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that the
    // writer can report.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limited = before;
    // Only the soft limit is lowered, so the process may raise it again without privileges.
    limited.rlim_cur = rlim_t(OffsetOf(failing) + (fault.halfAccepted ? units_[failing].size() / 2 : 0));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The statuses are kept and checked later, because the limit holds for every file the process
    // writes, including a log that a failed check might go to.
    std::vector<int> statuses;
    for (std::size_t index = 0; index < fault.sample; ++index)
        statuses.push_back(Mp4Muxer::PutSample(muxer, 0, units_[index].data(), std::uint32_t(units_[index].size()),
                                               mp4test::RecorderDuration(index)));
    // The limit has to be lifted before Close, which writes the movie box and could not pass the
    // old limit.
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &saved, nullptr);

    for (std::size_t index = 0; index < fault.sample; ++index)
        EXPECT_EQ(statuses[index], index == failing ? Mp4Muxer::WriteFailed : Mp4Muxer::Ok) << index;
    EXPECT_EQ(Mp4Muxer::Close(muxer), Mp4Muxer::Ok);
    const BoxFile file = mp4test::ReadBoxes(mp4test::FileBytes(path.string()));
    ExpectIndexedSamples(file, failing, units_);
    EXPECT_EQ(file.root.children.size(), 3u);
    // The last box ends exactly at the file's size, so no part of the refused sample remains after
    // it, unlike in the memory stream above.
    EXPECT_EQ(file.root.children.back().End(), fs::file_size(path));
    EXPECT_EQ(FramesRead(path), std::to_string(failing) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Mp4Faults, Mp4SampleFaults,
                         ::testing::Values(SampleFault{"ThirdRefused", 3, false}, SampleFault{"ThirdHalfWritten", 3, true},
                                           SampleFault{"TwelfthHalfWritten", 12, true}),
                         [](const ::testing::TestParamInfo<SampleFault>& info) { return std::string(info.param.name); });

TEST_F(Mp4Faults, AFailedMovieBoxWriteIsReportedAndStillClosesTheStream) {
    mp4test::MemoryFile memory;
    // Four samples end here, so the fault meets the first byte of the movie box and each PutSample
    // succeeds.
    memory.failAt = OffsetOf(4);
    Mp4Muxer::Handle* muxer = Mp4Muxer::Open(memory.Open());
    Prepare(muxer);
    for (std::size_t index = 0; index < 4; ++index)
        ASSERT_EQ(Mp4Muxer::PutSample(muxer, 0, units_[index].data(), std::uint32_t(units_[index].size()), 0),
                  Mp4Muxer::Ok);
    EXPECT_EQ(Mp4Muxer::Close(muxer), Mp4Muxer::WriteFailed);
    EXPECT_EQ(memory.closes, 1);
    EXPECT_EQ(memory.failures, 1);
    // Nothing of the movie box was stored, and the samples stay as they were.
    EXPECT_EQ(memory.bytes.size(), OffsetOf(4));
}

TEST_F(Mp4Faults, NoMemoryForTheMovieBoxStillPatchesTheMediaAndClosesTheStream) {
    RefusedAllocations allocations;
    mp4test::MemoryFile memory;
    Mp4Muxer::Handle* muxer = Mp4Muxer::Open(memory.Open());
    Prepare(muxer);
    for (std::size_t index = 0; index < 5; ++index)
        ASSERT_EQ(Mp4Muxer::PutSample(muxer, 0, units_[index].data(), std::uint32_t(units_[index].size()), 0),
                  Mp4Muxer::Ok);
    // Refusal starts only after the samples are stored, so Close is the only call it affects.
    allocations.Refuse(true);
    EXPECT_EQ(Mp4Muxer::Close(muxer), Mp4Muxer::NoMemory);
    EXPECT_EQ(memory.closes, 1);
    // The samples are kept under a true mdat header; there is no moov.
    const BoxFile file = mp4test::ReadBoxes(memory.bytes);
    ASSERT_TRUE(file.valid);
    ASSERT_EQ(file.root.children.size(), 2u);
    EXPECT_EQ(file.root.children[1].type, "mdat");
    // The mdat size covers all five samples, which shows that the header was patched although
    // building the movie box failed.
    EXPECT_EQ(file.root.children[1].End(), OffsetOf(5));
}

TEST_F(Mp4Faults, RefusedAllocationsFailTheirCallAndKeepWhatWasStored) {
    RefusedAllocations allocations;
    {
        mp4test::MemoryFile memory;
        allocations.Refuse(true);
        // Open takes over the stream even when it fails: it closes it once and writes nothing.
        EXPECT_EQ(Mp4Muxer::Open(memory.Open()), nullptr);
        EXPECT_EQ(memory.closes, 1);
        EXPECT_TRUE(memory.bytes.empty());
        allocations.Refuse(false);
    }
    mp4test::MemoryFile memory;
    Mp4Muxer::Handle* muxer = Mp4Muxer::Open(memory.Open());
    ASSERT_NE(muxer, nullptr);
    allocations.Refuse(true);
    EXPECT_EQ(Mp4Muxer::AddTrack(muxer, StreamTrack()), Mp4Muxer::NoMemory);
    allocations.Refuse(false);
    // Index 0 shows that the refused attempt did not use up a track number; the count of trak
    // boxes at the end confirms it.
    ASSERT_EQ(Mp4Muxer::AddTrack(muxer, StreamTrack()), 0);
    allocations.Refuse(true);
    EXPECT_EQ(Mp4Muxer::SetSps(muxer, 0), Mp4Muxer::NoMemory);
    allocations.Refuse(false);
    EXPECT_EQ(Mp4Muxer::SetSps(muxer, 0), Mp4Muxer::Ok);
    EXPECT_EQ(Mp4Muxer::SetPps(muxer, 0), Mp4Muxer::Ok);

    // The sample table starts with room for 16 entries; the 17th sample
    // needs it to grow, and a refusal writes nothing of that sample.
    std::vector<std::vector<std::uint8_t>> kept;
    for (std::size_t index = 0; index < 16; ++index) {
        ASSERT_EQ(Mp4Muxer::PutSample(muxer, 0, units_[index].data(), std::uint32_t(units_[index].size()), 0),
                  Mp4Muxer::Ok);
        kept.push_back(units_[index]);
    }
    allocations.Refuse(true);
    // Unit 16 is the 17th sample. The stored bytes still end at OffsetOf(16), so the table grows
    // before any sample data is written.
    EXPECT_EQ(Mp4Muxer::PutSample(muxer, 0, units_[16].data(), std::uint32_t(units_[16].size()), 0),
              Mp4Muxer::NoMemory);
    EXPECT_EQ(memory.bytes.size(), OffsetOf(16));
    allocations.Refuse(false);
    // The refusal does not spoil the writer: Close still succeeds and indexes the 16 samples kept.
    EXPECT_EQ(Mp4Muxer::Close(muxer), Mp4Muxer::Ok);
    const BoxFile file = mp4test::ReadBoxes(memory.bytes);
    ExpectIndexedSamples(file, 16, kept);
    // A set stored twice, once by the refused call and once by the retry, would make this box
    // larger.
    EXPECT_EQ(file.root.children[2].Find("trak/mdia/minf/stbl/stsd/avc1/avcC")->size, 31u);
    EXPECT_EQ(file.root.children[2].All("trak").size(), 1u);
}

// Fills the writer with 1 MiB samples up to the 32-bit limit, then to the last byte. The file is
// too large to keep, so the stream tracks its end and the test asks for the few ranges it checks.
TEST(Mp4FourGibibytes, TheSampleThatWouldPassFourGibibytesIsRefusedAndTheFileStaysValid) {
    mp4test::DiscardingFile discarding;
    Mp4Muxer::Handle* muxer = Mp4Muxer::Open(discarding.Open());
    ASSERT_NE(muxer, nullptr);
    ASSERT_EQ(Mp4Muxer::AddTrack(muxer, StreamTrack()), 0);
    const std::vector<std::uint8_t> sample(std::size_t(1) << 20, 0x55);
    std::uint64_t written = 40;
    std::size_t accepted = 0;
    int status = Mp4Muxer::Ok;
    while ((status = Mp4Muxer::PutSample(muxer, 0, sample.data(), std::uint32_t(sample.size()), 0)) == Mp4Muxer::Ok) {
        ++accepted;
        written += sample.size();
    }
    EXPECT_EQ(status, Mp4Muxer::TooLarge);
    // 40 + 4095 MiB fit below 0xFFFFFFFF; one more MiB does not.
    EXPECT_EQ(accepted, 4095u);
    EXPECT_EQ(discarding.end, written);

    // What still fits is taken, to the last byte; one byte more is not.
    const std::uint32_t rest = std::uint32_t(0xFFFFFFFFu - written);
    EXPECT_EQ(Mp4Muxer::PutSample(muxer, 0, sample.data(), rest, 0), Mp4Muxer::Ok);
    EXPECT_EQ(Mp4Muxer::PutSample(muxer, 0, sample.data(), 1, 0), Mp4Muxer::TooLarge);
    written += rest;
    EXPECT_EQ(discarding.end, written);
    EXPECT_EQ(Mp4Muxer::Close(muxer), Mp4Muxer::Ok);
    EXPECT_EQ(discarding.closes, 1);

    const std::vector<std::uint8_t> header = discarding.Kept(32, 8);
    ASSERT_EQ(header.size(), 8u);
    // The size counts from the box's start at 32, so the box ends at 0xFFFFFFFF.
    EXPECT_EQ(mp4test::ReadU32(header, 0), 0xFFFFFFFFu - 32);
    EXPECT_EQ(std::string(header.begin() + 4, header.end()), "mdat");

    // moov begins right after the last sample, past what 32 bits can name.
    const std::vector<std::uint8_t> movieSize = discarding.Kept(written, 4);
    ASSERT_EQ(movieSize.size(), 4u);
    // The movie box is read in two steps, first its size and then the whole box. The offsets of
    // the parsed boxes count from the start of this slice, while the values in stco still count
    // from the start of the file.
    const BoxFile movie = mp4test::ReadBoxes(discarding.Kept(written, mp4test::ReadU32(movieSize, 0)));
    ASSERT_TRUE(movie.valid);
    ASSERT_EQ(movie.root.children.size(), 1u);
    EXPECT_EQ(discarding.end, written + movie.root.children[0].size);
    const Box& stbl = *movie.root.children[0].Find("trak/mdia/minf/stbl");
    const std::uint32_t count = movie.Field(*stbl.Child("stco"), 0);
    // One more than the loop accepted, for the shorter sample that filled the rest.
    ASSERT_EQ(count, accepted + 1);
    // Field 0 is the count, so field `count` is the last offset; the matching size is one field
    // further on in stsz.
    const std::uint64_t lastOffset = movie.Field(*stbl.Child("stco"), count);
    const std::uint64_t lastSize = movie.Field(*stbl.Child("stsz"), 1 + count);
    EXPECT_EQ(lastSize, rest);
    EXPECT_EQ(lastOffset + lastSize, 0xFFFFFFFFu);
    // The last full sample has 4094 others before it, so it starts at 40 + 4094 MiB.
    EXPECT_EQ(movie.Field(*stbl.Child("stco"), count - 1), 40u + (std::uint64_t(accepted - 1) << 20));
}
