// The file the MP4 writer leaves, read back box by box with the tests' own
// reader: the header, the media data, the movie box and its sample tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "capture/mp4/Mp4BoxReader.h"
#include "capture/mp4/Mp4Muxer.h"
#include "capture/mp4/Mp4TestStreams.h"

namespace {

using mp4test::Box;
using mp4test::BoxFile;

// Both sets carry their four-byte start code, which makes this one 11 bytes and the picture set 8.
// These lengths are behind the 31-byte avcC box expected below, so changing a byte count here
// changes several expected sizes.
constexpr std::uint8_t Sps[] = {0x00, 0x00, 0x00, 0x01, 0x67, 0x42, 0x00, 0x0a, 0xf8, 0x41, 0xa2};
constexpr std::uint8_t Pps[] = {0x00, 0x00, 0x00, 0x01, 0x68, 0xce, 0x38, 0x80};

// A default duration of 3000 at 90000 units a second is a thirtieth of a second. The writer uses
// it for a sample put with duration 0, which several tests rely on.
Mp4TrackInfo RecorderTrack(std::int32_t width = 1920, std::int32_t height = 1080) {
    Mp4TrackInfo info;
    info.objectTypeIndication = 0x21;
    info.mediaKind = Mp4Video;
    info.timeScale = 90000;
    info.defaultDuration = 3000;
    info.width = width;
    info.height = height;
    return info;
}

// A picture's bytes: an access-unit delimiter and then one slice of the
// given NAL unit type; the rest differs by `seed`, so misplaced bytes show.
std::vector<std::uint8_t> Picture(std::size_t size, int sliceType, std::uint8_t seed) {
    // These ten bytes end in the slice's NAL header: slice type 5 gives 0x65, an IDR slice, and
    // type 1 gives 0x61, a non-IDR slice.
    std::vector<std::uint8_t> bytes = {0, 0, 0, 1, 0x09, 0x10, 0, 0, 1, std::uint8_t(0x60 | sliceType)};
    while (bytes.size() < size) bytes.push_back(std::uint8_t(seed + bytes.size() * 7 | 0x80));
    // The filler above has its high bit set, so it holds no zero byte and cannot form a start code
    // by accident. The resize matters when fewer than ten bytes were asked for, since the loop
    // then adds nothing.
    bytes.resize(size);
    return bytes;
}

// Field 0 is the 32-bit word after a box's version and flags. In mvhd that makes the time scale
// field 2 and the duration field 3; in a table such as stts field 0 is the entry count.
std::vector<std::uint32_t> Fields(const BoxFile& file, const Box& box, std::size_t first, std::size_t count) {
    std::vector<std::uint32_t> values;
    for (std::size_t index = 0; index < count; ++index) values.push_back(file.Field(box, first + index));
    return values;
}

// The top-level boxes of a finished writer: ftyp, mdat, moov, and nothing
// after moov.
void ExpectFileShape(const BoxFile& file) {
    ASSERT_TRUE(file.valid);
    // A fatal assertion needs a function that returns void, and it leaves this helper early so
    // that the lines below do not index boxes that are not there.
    ASSERT_EQ(file.root.children.size(), 3u);
    EXPECT_EQ(file.root.children[0].type, "ftyp");
    // 8 bytes of box header, the major brand, the minor version and four compatible brands of 4
    // bytes each make 32, so mdat starts at 32 and its payload at 40.
    EXPECT_EQ(file.root.children[0].size, 32u);
    EXPECT_EQ(file.root.children[1].type, "mdat");
    EXPECT_EQ(file.root.children[1].offset, 32u);
    EXPECT_EQ(file.root.children[2].type, "moov");
    // The movie box has to end exactly at the end of the file, so leftover bytes behind it would
    // fail here.
    EXPECT_EQ(file.root.children[2].End(), file.bytes.size());
}

// Keeps the samples beside the parsed file, so a test can compare the payload with what was put
// in.
struct Written {
    BoxFile file;
    std::vector<std::vector<std::uint8_t>> samples;
};

// One recorder track with the fixed sets and the given samples.
Written WriteTrack(const std::vector<std::vector<std::uint8_t>>& samples, const std::vector<std::uint32_t>& durations,
                   const Mp4TrackInfo& info = RecorderTrack()) {
    // The stream works directly on this object, so it has to outlive the muxer that writes to it.
    mp4test::MemoryFile memory;
    Mp4Muxer::Handle* muxer = Mp4Muxer::Open(memory.Open());
    EXPECT_NE(muxer, nullptr);
    EXPECT_EQ(Mp4Muxer::AddTrack(muxer, info), 0);
    EXPECT_EQ(Mp4Muxer::SetSps(muxer, 0), Mp4Muxer::Ok);
    EXPECT_EQ(Mp4Muxer::SetPps(muxer, 0), Mp4Muxer::Ok);
    // `durations` is read at the same index as `samples` and needs at least as many entries. The
    // checks are EXPECT ones because this function returns a value.
    for (std::size_t index = 0; index < samples.size(); ++index)
        EXPECT_EQ(Mp4Muxer::PutSample(muxer, 0, samples[index].data(), std::uint32_t(samples[index].size()),
                                      durations[index]),
                  Mp4Muxer::Ok);
    EXPECT_EQ(Mp4Muxer::Close(muxer), Mp4Muxer::Ok);
    // The writer owns the stream it was given and closes it exactly once. The bytes are read after
    // that, when nothing can remain in the stream's buffer.
    EXPECT_EQ(memory.closes, 1);
    return {mp4test::ReadBoxes(memory.bytes), samples};
}

}  // namespace

// A track that received no sample is left out of the movie box, yet its id stays taken: the next
// track id is 2, not 1.
TEST(Mp4Layout, ARecordingWithoutSamplesHasOnlyTheMovieHeader) {
    mp4test::MemoryFile memory;
    Mp4Muxer::Handle* muxer = Mp4Muxer::Open(memory.Open());
    ASSERT_NE(muxer, nullptr);
    EXPECT_EQ(Mp4Muxer::AddTrack(muxer, RecorderTrack()), 0);
    EXPECT_EQ(Mp4Muxer::SetSps(muxer, 0), Mp4Muxer::Ok);
    EXPECT_EQ(Mp4Muxer::Close(muxer), Mp4Muxer::Ok);

    const BoxFile file = mp4test::ReadBoxes(memory.bytes);
    ExpectFileShape(file);
    const std::vector<std::uint8_t> fileType(file.bytes.begin(), file.bytes.begin() + 32);
    // The string starts at file offset 8, past the box size and type. Its first four characters
    // are the major brand, the minor version lies at file offset 12, and the compatible brands
    // begin at string position 8.
    const std::string brands(fileType.begin() + 8, fileType.end());
    EXPECT_EQ(brands.substr(0, 4), "isom");
    EXPECT_EQ(file.U32(12), 0x200u);
    EXPECT_EQ(brands.substr(8), "isomiso2avc1mp41");
    // An mdat without samples is its 8-byte header alone.
    EXPECT_EQ(file.root.children[1].size, 8u);

    const Box& movie = file.root.children[2];
    ASSERT_EQ(movie.children.size(), 1u);
    const Box& header = movie.children[0];
    EXPECT_EQ(header.type, "mvhd");
    EXPECT_EQ(header.size, 108u);
    EXPECT_EQ(file.Field(header, 2), 1000u);  // time scale
    EXPECT_EQ(file.Field(header, 3), 0u);     // duration
    EXPECT_EQ(file.U32(header.End() - 4), 2u);  // next track id
}

TEST(Mp4Layout, SampleTablesIndexTheSamplesWhereTheyLie) {
    // Three different sizes and an IDR slice followed by two non-IDR slices: every table gets
    // distinct values, and a sync table is needed because not all samples are sync samples.
    const Written written = WriteTrack({Picture(700, 5, 1), Picture(333, 1, 2), Picture(1021, 1, 3)}, {9000, 3000, 3000});
    const BoxFile& file = written.file;
    ExpectFileShape(file);
    const Box& movie = file.root.children[2];
    const std::uint32_t s0 = 700, s1 = 333, s2 = 1021;

    // The samples lie back to back from byte 40, as given.
    EXPECT_EQ(file.root.children[1].size, 8u + s0 + s1 + s2);
    // 32 bytes of ftyp and 8 bytes of mdat header come before the first sample.
    std::size_t at = 40;
    for (const auto& sample : written.samples) {
        EXPECT_TRUE(std::equal(sample.begin(), sample.end(), file.bytes.begin() + std::ptrdiff_t(at)));
        at += sample.size();
    }

    const Box* stbl = movie.Find("trak/mdia/minf/stbl");
    ASSERT_NE(stbl, nullptr);
    std::vector<std::string> order;
    for (const Box& child : stbl->children) order.push_back(child.type);
    // The order of the child boxes is checked as well as their presence. The sync table comes last
    // and is there because two of the three samples are not sync samples.
    EXPECT_EQ(order, (std::vector<std::string>{"stsd", "stts", "stsc", "stsz", "stco", "stss"}));

    const Box& stts = *stbl->Child("stts");
    // Equal neighbouring durations share an entry: two entries, one sample of 9000 and then two
    // samples of 3000. With 8 bytes an entry the box takes 16 + 16 = 32 bytes.
    EXPECT_EQ(Fields(file, stts, 0, 5), (std::vector<std::uint32_t>{2, 1, 9000, 2, 3000}));
    EXPECT_EQ(stts.size, 16u + 2 * 8);
    const Box& stsc = *stbl->Child("stsc");
    EXPECT_EQ(stsc.size, 28u);
    // One entry covers the whole track: from chunk 1 on, one sample in a chunk, using sample
    // description 1. Chunk offsets are therefore sample offsets, and stco needs as many entries as
    // stsz.
    EXPECT_EQ(Fields(file, stsc, 0, 4), (std::vector<std::uint32_t>{1, 1, 1, 1}));
    const Box& stsz = *stbl->Child("stsz");
    // The leading 0 says that the samples have no common size, so a count and a list of sizes
    // follow.
    EXPECT_EQ(Fields(file, stsz, 0, 5), (std::vector<std::uint32_t>{0, 3, s0, s1, s2}));
    EXPECT_EQ(stsz.size, 20u + 3 * 4);
    const Box& stco = *stbl->Child("stco");
    // With these sizes the offsets are 40, 740 and 1073, counted from the start of the file and
    // not from the start of mdat.
    EXPECT_EQ(Fields(file, stco, 0, 4), (std::vector<std::uint32_t>{3, 40, 40 + s0, 40 + s0 + s1}));
    EXPECT_EQ(stco.size, 16u + 3 * 4);

    // 15000 units at 90 kHz; 166 ms, truncated, in the movie's time scale.
    const Box& mdhd = *movie.Find("trak/mdia/mdhd");
    EXPECT_EQ(mdhd.size, 32u);
    // The media header keeps the track's own units: 9000 + 3000 + 3000 = 15000 at 90000 a second.
    // The track and movie headers below hold the same length in the movie's 1000 units a second.
    EXPECT_EQ(Fields(file, mdhd, 2, 2), (std::vector<std::uint32_t>{90000, 15000}));
    const Box& tkhd = *movie.Find("trak/tkhd");
    EXPECT_EQ(file.Field(tkhd, 4), 166u);
    EXPECT_EQ(file.Field(*movie.Child("mvhd"), 3), 166u);
    EXPECT_EQ(file.U32(movie.Child("mvhd")->End() - 4), 2u);
}

TEST(Mp4Layout, TrackBoxesCarryTheSizesHandlerAndStoredParameterSets) {
    // An unusual height and a language other than the default show that these values come from the
    // track's description and are not constants of the writer.
    Mp4TrackInfo info = RecorderTrack(4096, 2275);
    info.language[0] = 'd';
    info.language[1] = 'e';
    info.language[2] = 'u';
    // A single sample with duration 0, so the track's length is the default duration alone.
    const Written written = WriteTrack({Picture(64, 5, 9)}, {0}, info);
    const BoxFile& file = written.file;
    ExpectFileShape(file);
    const Box& trak = *file.root.children[2].Child("trak");

    const Box& tkhd = *trak.Child("tkhd");
    EXPECT_EQ(tkhd.size, 92u);
    EXPECT_EQ(file.U32(tkhd.Payload()), 7u);   // version 0, flags 7
    EXPECT_EQ(file.Field(tkhd, 2), 1u);        // track id
    // Width and height are the last two words of tkhd, in 16.16 fixed point: 2275 becomes
    // 0x08E30000. The sample entry further down stores them as plain 16-bit numbers.
    EXPECT_EQ(file.U32(tkhd.End() - 8), 4096u << 16);
    EXPECT_EQ(file.U32(tkhd.End() - 4), 2275u << 16);

    const Box& mdhd = *trak.Find("mdia/mdhd");
    EXPECT_EQ(file.Field(mdhd, 3), 3000u);  // duration 0 took the default
    // The language is packed as three 5-bit letters, 'a' being 1. "deu" gives 4, 5 and 21, so 4096
    // + 160 + 21 = 4277. It follows five 32-bit words, hence payload offset 20.
    EXPECT_EQ(file.U16(mdhd.Payload() + 20), ('d' & 0x1f) << 10 | ('e' & 0x1f) << 5 | ('u' & 0x1f));

    const Box& hdlr = *trak.Find("mdia/hdlr");
    // 8 bytes of header, 24 bytes of fields and a 13-byte name make 45.
    EXPECT_EQ(hdlr.size, 45u);
    EXPECT_EQ(std::string(file.bytes.begin() + std::ptrdiff_t(hdlr.Payload() + 8),
                          file.bytes.begin() + std::ptrdiff_t(hdlr.Payload() + 12)),
              "vide");
    // The explicit length of 13 takes in the zero that ends the name; a string built from the
    // literal alone would stop after 12 characters.
    EXPECT_EQ(std::string(file.bytes.begin() + std::ptrdiff_t(hdlr.End() - 13), file.bytes.begin() + std::ptrdiff_t(hdlr.End())),
              std::string("VideoHandler", 13));

    const Box& minf = *trak.Find("mdia/minf");
    EXPECT_EQ(minf.Child("vmhd")->size, 20u);
    EXPECT_EQ(file.U32(minf.Child("vmhd")->Payload()), 1u);
    EXPECT_EQ(minf.Child("dinf")->size, 36u);
    EXPECT_EQ(minf.Find("dinf/dref")->size, 28u);
    // A box type has four characters, so the trailing space in "url " is part of the name. Flag 1
    // in this box says that the media data lies in the same file.
    EXPECT_EQ(minf.Find("dinf/dref/url ")->size, 12u);
    EXPECT_EQ(file.U32(minf.Find("dinf/dref/url ")->Payload()), 1u);

    const Box& avc1 = *minf.Find("stbl/stsd/avc1");
    // 8 bytes of header, 78 bytes of visual sample entry fields and the 31-byte avcC box.
    EXPECT_EQ(avc1.size, 117u);
    EXPECT_EQ(file.U16(avc1.offset + 32), 4096u);
    EXPECT_EQ(file.U16(avc1.offset + 34), 2275u);
    EXPECT_EQ(file.U16(avc1.offset + 84), 0xFFFFu);
    const Box& avcC = *avc1.Child("avcC");
    EXPECT_EQ(avcC.size, 31u);
    // Each parameter set is expected behind its 16-bit length, and that length counts the start
    // code too: 11 and 8. With the 8-byte box header this gives 8 + 2 + 11 + 2 + 8 = 31.
    std::vector<std::uint8_t> payload = {0x00, 0x0b};
    payload.insert(payload.end(), std::begin(Sps), std::end(Sps));
    payload.insert(payload.end(), {0x00, 0x08});
    payload.insert(payload.end(), std::begin(Pps), std::end(Pps));
    EXPECT_EQ(std::vector<std::uint8_t>(file.bytes.begin() + std::ptrdiff_t(avcC.Payload()),
                                        file.bytes.begin() + std::ptrdiff_t(avcC.End())),
              payload);
}

TEST(Mp4Layout, ATrackWithoutATimeScaleHasNoMovieDurationRatherThanADivisionByZero) {
    Mp4TrackInfo info = RecorderTrack();
    // Converting to the movie's time scale divides by this value. The durations in mvhd and tkhd
    // are then 0, while mdhd needs no conversion and still holds the sum, 3000 + 3000.
    info.timeScale = 0;
    const Written written = WriteTrack({Picture(64, 5, 1), Picture(64, 1, 2)}, {3000, 3000}, info);
    const BoxFile& file = written.file;
    ExpectFileShape(file);
    const Box& movie = file.root.children[2];
    EXPECT_EQ(file.Field(*movie.Child("mvhd"), 3), 0u);
    EXPECT_EQ(file.Field(*movie.Find("trak/tkhd"), 4), 0u);
    EXPECT_EQ(file.Field(*movie.Find("trak/mdia/mdhd"), 3), 6000u);
}

TEST(Mp4Layout, StoringAParameterSetTwiceKeepsOneEntry) {
    mp4test::MemoryFile memory;
    Mp4Muxer::Handle* muxer = Mp4Muxer::Open(memory.Open());
    ASSERT_EQ(Mp4Muxer::AddTrack(muxer, RecorderTrack()), 0);
    // The second round stores the same sets again and must succeed without adding to the box.
    // Another pair stored the same way would make avcC 23 bytes longer than the 31 checked at the
    // end.
    for (int time = 0; time < 2; ++time) {
        EXPECT_EQ(Mp4Muxer::SetSps(muxer, 0), Mp4Muxer::Ok);
        EXPECT_EQ(Mp4Muxer::SetPps(muxer, 0), Mp4Muxer::Ok);
    }
    const std::vector<std::uint8_t> sample = Picture(100, 5, 4);
    EXPECT_EQ(Mp4Muxer::PutSample(muxer, 0, sample.data(), 100, 0), Mp4Muxer::Ok);
    EXPECT_EQ(Mp4Muxer::Close(muxer), Mp4Muxer::Ok);
    const BoxFile file = mp4test::ReadBoxes(memory.bytes);
    ExpectFileShape(file);
    EXPECT_EQ(file.root.children[2].Find("trak/mdia/minf/stbl/stsd/avc1/avcC")->size, 31u);
}

TEST(Mp4Layout, BadArgumentsAreRefusedAndWriteNothing) {
    mp4test::MemoryFile memory;
    Mp4Muxer::Handle* muxer = Mp4Muxer::Open(memory.Open());
    ASSERT_NE(muxer, nullptr);
    EXPECT_EQ(Mp4Muxer::Open(nullptr), nullptr);
    EXPECT_EQ(Mp4Muxer::AddTrack(nullptr, RecorderTrack()), Mp4Muxer::BadArgument);
    ASSERT_EQ(Mp4Muxer::AddTrack(muxer, RecorderTrack()), 0);
    // Tracks 0 and 1 exist, so 2 is the lowest index out of range and the boundary tested below.
    ASSERT_EQ(Mp4Muxer::AddTrack(muxer, RecorderTrack()), 1);
    const std::vector<std::uint8_t> sample = Picture(50, 5, 5);
    // Taken after both tracks are added, so a change in the loop can come only from a refused
    // sample.
    const std::size_t before = memory.bytes.size();

    struct Case {
        const char* what;
        Mp4Muxer::Handle* muxer;
        int track;
        const void* data;
    };
    for (const Case& bad : {Case{"track = tracks", muxer, 2, sample.data()}, Case{"negative track", muxer, -1, sample.data()},
                            Case{"null data", muxer, 0, nullptr}, Case{"null handle", nullptr, 0, sample.data()}}) {
        // Each case has one bad argument and otherwise usable ones, so no other check can be the
        // cause of the refusal.
        EXPECT_EQ(Mp4Muxer::PutSample(bad.muxer, bad.track, bad.data, 50, 0), Mp4Muxer::BadArgument) << bad.what;
        EXPECT_EQ(memory.bytes.size(), before) << bad.what;
    }
    EXPECT_EQ(Mp4Muxer::SetSps(muxer, 2), Mp4Muxer::BadArgument);
    EXPECT_EQ(Mp4Muxer::SetPps(nullptr, 0), Mp4Muxer::BadArgument);
    EXPECT_EQ(Mp4Muxer::Close(nullptr), Mp4Muxer::BadArgument);

    // No sample reached a table: both tracks are left out of the movie.
    EXPECT_EQ(Mp4Muxer::Close(muxer), Mp4Muxer::Ok);
    const BoxFile file = mp4test::ReadBoxes(memory.bytes);
    ExpectFileShape(file);
    EXPECT_EQ(file.root.children[2].children.size(), 1u);
    // Both ids count as used although neither track is in the movie, so the next one is 3.
    EXPECT_EQ(file.U32(file.root.children[2].Child("mvhd")->End() - 4), 3u);
}

TEST(Mp4Layout, InterleavedTracksEachIndexTheirOwnSamples) {
    mp4test::MemoryFile memory;
    Mp4Muxer::Handle* muxer = Mp4Muxer::Open(memory.Open());
    ASSERT_EQ(Mp4Muxer::AddTrack(muxer, RecorderTrack(640, 480)), 0);
    ASSERT_EQ(Mp4Muxer::AddTrack(muxer, RecorderTrack(320, 240)), 1);
    ASSERT_EQ(Mp4Muxer::AddTrack(muxer, RecorderTrack(160, 120)), 2);  // past the first two tracks' room
    // Track 1 gets two samples in a row, track 2 gets one, and the tracks otherwise alternate, so
    // a table that mixed up tracks or assumed neighbouring samples would not match.
    const std::vector<int> tracks = {0, 1, 1, 0, 2, 0, 1};
    std::vector<std::vector<std::uint32_t>> offsets(3), sizes(3);
    std::uint32_t at = 40;
    for (std::size_t index = 0; index < tracks.size(); ++index) {
        // The sizes differ by 37 from one sample to the next: 100, 137, 174 and so on. Track 0
        // thus has samples at 40, 451 and 910, and track 2 its one sample at 662.
        const std::uint32_t size = std::uint32_t(100 + 37 * index);
        const std::vector<std::uint8_t> sample = Picture(size, 1, std::uint8_t(index));
        ASSERT_EQ(Mp4Muxer::PutSample(muxer, tracks[index], sample.data(), size, 0), Mp4Muxer::Ok);
        offsets[std::size_t(tracks[index])].push_back(at);
        sizes[std::size_t(tracks[index])].push_back(size);
        at += size;
    }
    EXPECT_EQ(Mp4Muxer::Close(muxer), Mp4Muxer::Ok);
    const BoxFile file = mp4test::ReadBoxes(memory.bytes);
    ExpectFileShape(file);
    const std::vector<const Box*> traks = file.root.children[2].All("trak");
    ASSERT_EQ(traks.size(), 3u);
    EXPECT_EQ(file.U32(file.root.children[2].Child("mvhd")->End() - 4), 4u);
    for (std::size_t track = 0; track < 3; ++track) {
        // Ids in the file start at 1 while AddTrack counts from 0.
        EXPECT_EQ(file.Field(*traks[track]->Child("tkhd"), 2), track + 1);
        const Box& stbl = *traks[track]->Find("mdia/minf/stbl");
        const std::size_t count = offsets[track].size();
        // The list of offsets follows the entry count, so it starts at field 1. In stsz the common
        // size and the count come first, so the sizes start at field 2.
        EXPECT_EQ(Fields(file, *stbl.Child("stco"), 1, count), offsets[track]) << track;
        EXPECT_EQ(Fields(file, *stbl.Child("stsz"), 2, count), sizes[track]) << track;
        EXPECT_EQ(file.Field(*stbl.Child("stco"), 0), count);
    }
}

// Which samples are sync samples: those whose first slice is an IDR slice.
struct SyncCase {
    const char* name;
    std::vector<std::vector<std::uint8_t>> samples;
    // False when all samples are sync samples: the format reads a missing stss box that way. An
    // empty table means the opposite, that none is.
    bool hasTable;
    // Sample numbers as stored in the box, which start at 1.
    std::vector<std::uint32_t> entries;
};
// GoogleTest finds this function through the parameter's type and prints the short name in place
// of the sample bytes.
void PrintTo(const SyncCase& sync, std::ostream* out) { *out << sync.name; }

class Mp4SyncSamples : public ::testing::TestWithParam<SyncCase> {};

TEST_P(Mp4SyncSamples, AreListedWhenNotEverySampleIsOne) {
    const SyncCase& sync = GetParam();
    // The durations play no part here; zeros make the writer use its default.
    const Written written = WriteTrack(sync.samples, std::vector<std::uint32_t>(sync.samples.size(), 0));
    const BoxFile& file = written.file;
    ExpectFileShape(file);
    const Box* stss = file.root.children[2].Find("trak/mdia/minf/stbl/stss");
    ASSERT_EQ(stss != nullptr, sync.hasTable);
    // The presence was checked above, so a missing table has passed and has no entries to compare.
    if (!stss) return;
    EXPECT_EQ(file.Field(*stss, 0), sync.entries.size());
    // Without entries this is 16 bytes, the box with a count of 0, as in the NoStartCodes case.
    EXPECT_EQ(stss->size, 16 + 4 * sync.entries.size());
    EXPECT_EQ(Fields(file, *stss, 1, sync.entries.size()), sync.entries);
}

std::vector<std::uint8_t> WithoutStartCode(std::size_t size) {
    // 0x65 would be an IDR slice's NAL header, but without a start code before it no slice is
    // found, and the sample does not count as a sync sample.
    std::vector<std::uint8_t> bytes(size, 0x65);
    return bytes;
}

// An IDR slice behind a P slice in the same sample: the scan stops at the
// first slice.
std::vector<std::uint8_t> PThenIdrSlice() {
    // The picture already has a delimiter and a P slice, so the IDR slice appended below is the
    // second slice of the sample.
    std::vector<std::uint8_t> bytes = Picture(80, 1, 6);
    const std::vector<std::uint8_t> idr = {0, 0, 1, 0x65, 0x88, 0x84};
    bytes.insert(bytes.end(), idr.begin(), idr.end());
    return bytes;
}

// Parameter sets and a three-byte start code before the IDR slice.
std::vector<std::uint8_t> SetsThenIdrSlice() {
    // The scan has to pass over the two sets, NAL types 7 and 8, and to accept a three-byte start
    // code after the four-byte ones.
    std::vector<std::uint8_t> bytes(std::begin(Sps), std::end(Sps));
    bytes.insert(bytes.end(), std::begin(Pps), std::end(Pps));
    const std::vector<std::uint8_t> idr = {0, 0, 1, 0x65, 0x88, 0x84, 0x21};
    bytes.insert(bytes.end(), idr.begin(), idr.end());
    return bytes;
}

// The names become part of the test names, so they have to be unique and free of spaces. In
// FirstSliceDecides only sample 2 starts with an IDR slice; sample 3 has one too, but behind a P
// slice.
INSTANTIATE_TEST_SUITE_P(
    Mp4Layout, Mp4SyncSamples,
    ::testing::Values(SyncCase{"IdrThenP", {SetsThenIdrSlice(), Picture(90, 1, 1), Picture(95, 1, 2)}, true, {1}},
                      SyncCase{"AllIdr", {Picture(90, 5, 1), SetsThenIdrSlice()}, false, {}},
                      SyncCase{"NoStartCodes", {WithoutStartCode(40), WithoutStartCode(41)}, true, {}},
                      SyncCase{"FirstSliceDecides", {Picture(90, 1, 1), Picture(90, 5, 2), PThenIdrSlice()}, true, {2}}),
    [](const ::testing::TestParamInfo<SyncCase>& info) { return std::string(info.param.name); });
