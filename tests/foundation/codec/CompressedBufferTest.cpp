#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/support/AllocationProbe.h"
#include "support/RawLogCapture.h"
#include "support/RandomBytes.h"
#include "foundation/codec/CompressedBuffer.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

std::vector<uint8_t> RepetitiveBytes(size_t count) {
    const std::string pattern = "Velkora voxel block 0123456789 ";
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(pattern[i % pattern.size()] + (i / 4096) % 3);
    return bytes;
}

void AppendLittleEndian(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += char(value >> (8 * i));
}

std::string Header(int32_t compressedSize, uint32_t uncompressedSize) {
    std::string header;
    AppendLittleEndian(header, uint32_t(compressedSize));
    AppendLittleEndian(header, uncompressedSize);
    return header;
}

std::string Stored(const CompressedBuffer& buffer) {
    std::ostringstream out(std::ios::binary);
    EXPECT_TRUE(buffer.Write(out));
    return out.str();
}

// zlib's own one-call compression at the level the system stores with.
std::vector<uint8_t> Compress2(const std::vector<uint8_t>& bytes) {
    uLongf length = compressBound(uLong(bytes.size()));
    std::vector<uint8_t> out(length);
    EXPECT_EQ(compress2(out.data(), &length, bytes.data(), uLong(bytes.size()), 9), Z_OK);
    out.resize(length);
    return out;
}

struct Block {
    const char* name;
    std::vector<uint8_t> bytes;
};

std::vector<Block> RoundTripBlocks() {
    return {
        {"one byte", {0x42}},
        {"1000 zeros", std::vector<uint8_t>(1000, 0)},
        {"random 1 MiB", RandomBytes(1 << 20, 1)},
        {"repetitive 10 MiB", RepetitiveBytes(10 << 20)},
        // Compresses close to deflate's limit ratio, which the reader uses
        // to reject corrupt sizes.
        {"64 MiB of zeros", std::vector<uint8_t>(64 << 20, 0)},
    };
}

TEST(CompressedBuffer, RoundTripsThroughItsStoredForm) {
    for (const Block& block : RoundTripBlocks()) {
        const CompressedBuffer compressed(block.bytes.data(), block.bytes.size());
        ASSERT_GT(compressed.CompressedSize(), 0) << block.name;
        EXPECT_EQ(compressed.UncompressedSize(), block.bytes.size());
        EXPECT_EQ(compressed.Bytes().size(), size_t(compressed.CompressedSize()));

        std::istringstream in(Stored(compressed), std::ios::binary);
        const CompressedBuffer read(in);
        EXPECT_EQ(read.UncompressedSize(), block.bytes.size()) << block.name;
        EXPECT_TRUE(read.Bytes() == block.bytes) << block.name;
        EXPECT_EQ(in.peek(), EOF) << "the whole block is consumed";
    }
}

// An empty block has nothing to compress: it is stored as the failure
// marker with size 0 and reads back as an empty block.
TEST(CompressedBuffer, EmptyBlockRoundTripsAsEmpty) {
    RawLogCapture log;
    const std::vector<uint8_t> none;
    const CompressedBuffer compressed(none.data(), 0);
    EXPECT_EQ(compressed.CompressedSize(), -1);
    std::istringstream in(Stored(compressed) + "next", std::ios::binary);
    const CompressedBuffer read(in);
    EXPECT_THAT(read.Bytes(), IsEmpty());
    EXPECT_EQ(read.UncompressedSize(), 0u);
    EXPECT_FALSE(in.fail());
    std::string next;
    in >> next;
    EXPECT_EQ(next, "next");
    EXPECT_THAT(log.Messages(), IsEmpty());
}

TEST(CompressBytes, RoundTripsEveryBlock) {
    for (const Block& block : RoundTripBlocks()) {
        std::vector<uint8_t> compressed;
        ASSERT_TRUE(CompressBytes(block.bytes, compressed)) << block.name;
        std::vector<uint8_t> restored;
        ASSERT_TRUE(UncompressBytes(compressed, restored, uint32_t(block.bytes.size()))) << block.name;
        EXPECT_TRUE(restored == block.bytes) << block.name;
    }
}

// Blocks above 4 MiB are deflated in pieces on several threads: whatever
// the cut, the result is one level-9 zlib stream that zlib's own inflater
// reads back whole, about as small as zlib's one call makes it (matches
// reach back across the cuts).
TEST(CompressBytes, ABlockDeflatedInPiecesIsOneLevel9Stream) {
    constexpr size_t Piece = size_t(1) << 22;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // A random run of 20,000 bytes over and over: each piece's start
    // compresses only through a match that reaches back over the cut.
    const std::vector<uint8_t> run = RandomBytes(20000, 7);
    std::vector<uint8_t> acrossCuts;
    while (acrossCuts.size() < 2 * Piece) acrossCuts.insert(acrossCuts.end(), run.begin(), run.end());
    const Case cases[] = {
        {"one byte past a piece", RepetitiveBytes(Piece + 1)},
        {"exactly two pieces", RepetitiveBytes(2 * Piece)},
        {"random runs repeated across the cuts", acrossCuts},
        {"ten pieces and a part", RepetitiveBytes(10 * Piece + 12345)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> compressed;
        ASSERT_TRUE(CompressBytes(c.bytes, compressed)) << c.name;
        ASSERT_GT(compressed.size(), 6u) << c.name;
        EXPECT_EQ(compressed[0], 0x78) << c.name;
        EXPECT_EQ(compressed[1], 0xDA) << c.name;
        std::vector<uint8_t> restored(c.bytes.size() + 1);
        uLongf length = uLongf(restored.size());
        ASSERT_EQ(uncompress(restored.data(), &length, compressed.data(), uLong(compressed.size())), Z_OK) << c.name;
        restored.resize(length);
        EXPECT_TRUE(restored == c.bytes) << c.name;
        const size_t oneCall = Compress2(c.bytes).size();
        EXPECT_LE(compressed.size(), oneCall + oneCall / 100 + 64) << c.name;
    }
}

// A corrupted stream of pieces is caught by the whole block's checksum.
TEST(CompressBytes, ABlockInPiecesCarriesTheChecksumOfTheWholeBlock) {
    const std::vector<uint8_t> bytes = RepetitiveBytes((size_t(1) << 22) * 3);
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressBytes(bytes, compressed));
    const uLong adler = adler32(1, bytes.data(), uInt(bytes.size()));
    const size_t n = compressed.size();
    EXPECT_EQ(uLong(compressed[n - 4]) << 24 | uLong(compressed[n - 3]) << 16 | uLong(compressed[n - 2]) << 8 |
                  uLong(compressed[n - 1]),
              adler);
    RawLogCapture log;
    compressed[n - 1] ^= 1;
    std::vector<uint8_t> restored;
    EXPECT_FALSE(UncompressBytes(compressed, restored, uint32_t(bytes.size())));
}

TEST(CompressBytes, AcceptsALargerSizeAndTrimsToTheRealOne) {
    const std::vector<uint8_t> text = RepetitiveBytes(5000);
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressBytes(text, compressed));
    std::vector<uint8_t> restored;
    ASSERT_TRUE(UncompressBytes(compressed, restored, 5000 + 1024));
    EXPECT_TRUE(restored == text);
}

// Destinations are sized to zlib's bound: blocks that grow when deflated
// (tiny or random ones) compress instead of failing.
TEST(CompressBytes, SmallAndIncompressibleBlocksSucceed) {
    RawLogCapture log;
    for (size_t size : {1, 2, 10, 100, 4096, 65536}) {
        const std::vector<uint8_t> bytes = RandomBytes(size, uint32_t(size));
        std::vector<uint8_t> compressed;
        EXPECT_TRUE(CompressBytes(bytes, compressed)) << size;
        EXPECT_GT(compressed.size(), size) << "random bytes grow when deflated";
        const CompressedBuffer buffer(bytes.data(), bytes.size());
        EXPECT_EQ(buffer.CompressedSize(), int32_t(compressed.size())) << size;
    }
    EXPECT_THAT(log.Messages(), IsEmpty());
}

TEST(CompressBytes, EmptyInputFailsSilently) {
    RawLogCapture log;
    std::vector<uint8_t> out;
    EXPECT_FALSE(CompressBytes({}, out));
    EXPECT_FALSE(UncompressBytes(Compress2({1, 2, 3}), out, 0));
    EXPECT_THAT(log.Messages(), IsEmpty());
}

// Sizes are stored in 32 bits: a larger block must fail rather than be
// stored with a wrapped size. The data is never touched for such a size.
TEST(CompressedBuffer, BlocksOf4GiBOrMoreFail) {
    const uint8_t byte = 1;
    const CompressedBuffer buffer(&byte, (size_t(1) << 32) + 1);
    EXPECT_EQ(buffer.CompressedSize(), -1);
    EXPECT_EQ(buffer.UncompressedSize(), 0u);
    EXPECT_THAT(buffer.Bytes(), IsEmpty());
}

TEST(CompressedBuffer, WritesTheCountedLayoutAroundAZlibStream) {
    const std::vector<uint8_t> bytes = RepetitiveBytes(3000);
    const std::vector<uint8_t> stream = Compress2(bytes);
    std::string expected = Header(int32_t(stream.size()), 3000);
    expected.append(stream.begin(), stream.end());

    const std::string stored = Stored(CompressedBuffer(bytes.data(), bytes.size()));
    EXPECT_EQ(stored, expected);
    // zlib stream header of a level-9 deflate with the default window.
    ASSERT_GT(stored.size(), 10u);
    EXPECT_EQ(uint8_t(stored[8]), 0x78);
    EXPECT_EQ(uint8_t(stored[9]), 0xDA);
}

TEST(CompressedBuffer, NullOrEmptyDataWritesTheFailureMarkerAndNoBytes) {
    EXPECT_EQ(Stored(CompressedBuffer(nullptr, 10)), Header(-1, 10));
    const uint8_t byte = 7;
    EXPECT_EQ(Stored(CompressedBuffer(&byte, 0)), Header(-1, 0));

    // Reading the marker back gives an empty block and leaves the stream
    // usable for the fields that follow it.
    std::istringstream in(Header(-1, 10) + "next", std::ios::binary);
    const CompressedBuffer read(in);
    EXPECT_THAT(read.Bytes(), IsEmpty());
    EXPECT_EQ(read.CompressedSize(), -1);
    std::string next;
    in >> next;
    EXPECT_EQ(next, "next");
}

// A stream built by hand: one stored (uncompressed) deflate block holding
// "hello", then its Adler-32, so the reader is checked against the format
// rather than against our own writer.
TEST(CompressedBuffer, ReadsAHandBuiltBlock) {
    const std::string zlibStream = std::string("\x78\x01", 2) + std::string("\x01\x05\x00\xFA\xFF", 5) + "hello" +
                                   std::string("\x06\x2C\x02\x15", 4);
    std::istringstream in(Header(int32_t(zlibStream.size()), 5) + zlibStream + "tail", std::ios::binary);
    const CompressedBuffer read(in);
    EXPECT_EQ(std::string(read.Bytes().begin(), read.Bytes().end()), "hello");
    EXPECT_EQ(read.UncompressedSize(), 5u);
    EXPECT_EQ(read.CompressedSize(), int32_t(zlibStream.size()));
    char tail[5] = {};
    in.read(tail, 4);
    EXPECT_STREQ(tail, "tail");
}

TEST(CompressedBuffer, WriteToAFailedStreamWritesNothing) {
    const CompressedBuffer buffer(std::vector<uint8_t>(100, 1).data(), 100);
    std::ostringstream out(std::ios::binary);
    out.setstate(std::ios::failbit);
    EXPECT_FALSE(buffer.Write(out));
    EXPECT_TRUE(out.str().empty());
}

TEST(CompressedBuffer, ReadFromAFailedStreamReadsNothing) {
    const std::string stored = Stored(CompressedBuffer(std::vector<uint8_t>(100, 1).data(), 100));
    std::istringstream in(stored, std::ios::binary);
    in.setstate(std::ios::failbit);
    const CompressedBuffer read(in);
    EXPECT_THAT(read.Bytes(), IsEmpty());
    in.clear();
    EXPECT_EQ(in.tellg(), 0);
}

struct CorruptCase {
    const char* name;
    std::string stored;
    std::vector<std::string> messages;
    // Whether the reader must leave the stream failed: a damaged header
    // does, the markers of a failed or empty block do not.
    bool failsStream;
};

std::vector<CorruptCase> CorruptCases() {
    const std::vector<uint8_t> zeros(1000, 0);
    const std::vector<uint8_t> good = Compress2(zeros);
    const std::string goodStream(good.begin(), good.end());
    return {
        {"header cut short", Header(20, 1000).substr(0, 6), {}, true},
        {"zero compressed size", Header(0, 1000) + goodStream, {}, false},
        {"failure marker", Header(-1, 1000) + goodStream, {}, false},
        {"negative compressed size", Header(-5, 1000) + goodStream, {"Compressed block with a negative size"}, true},
        {"compressed size beyond the data", Header(0x7FFFFFFF, 0xFFFFFFFF) + goodStream,
         {"Compressed block larger than the data present"}, true},
        {"compressed size a little beyond the data", Header(int32_t(good.size()) + 1, 1000) + goodStream,
         {"Compressed block larger than the data present"}, true},
        {"uncompressed size beyond what deflate can give", Header(int32_t(good.size()), 0xFFFFFFFF) + goodStream,
         {"Compressed block sizes do not match"}, true},
        {"zero uncompressed size", Header(int32_t(good.size()), 0) + goodStream,
         {"Compressed block sizes do not match"}, true},
        {"uncompressed size too small", Header(int32_t(good.size()), 999) + goodStream, {"zlib buffer error!\n"},
         false},
        {"not a zlib stream", Header(16, 1000) + std::string(16, 'x'), {"invalid or incomplete deflate data\n"},
         false},
        {"zlib stream cut short", Header(int32_t(good.size()) - 4, 1000) + goodStream.substr(0, good.size() - 4),
         {"zlib buffer error!\n"}, false},
    };
}

// Stored sizes come from files: a reader that trusted them would allocate
// gigabytes here.
TEST(CompressedBuffer, CorruptHeadersFailCleanlyWithoutLargeAllocations) {
    for (const CorruptCase& c : CorruptCases()) {
        RawLogCapture log;
        std::istringstream in(c.stored, std::ios::binary);
        allocation_probe::ResetLargestAllocation();
        const CompressedBuffer read(in);
        EXPECT_LE(allocation_probe::LargestAllocation(), size_t(1) << 20) << c.name;
        EXPECT_THAT(read.Bytes(), IsEmpty()) << c.name;
        EXPECT_EQ(read.UncompressedSize(), 0u) << c.name;
        EXPECT_EQ(read.CompressedSize(), -1) << c.name;
        EXPECT_EQ(log.Messages(), c.messages) << c.name;
        EXPECT_EQ(in.fail(), c.failsStream) << c.name;
    }
}

// A header may overstate the uncompressed size of a real block by as much
// as deflate allows (here 2 GiB for 2 MiB). The block still reads back, and
// memory follows the data that is there, not the stored size.
TEST(CompressedBuffer, AnOverstatedUncompressedSizeCostsOnlyTheRealData) {
    const std::vector<uint8_t> bytes = RandomBytes(2 << 20, 8);
    const CompressedBuffer compressed(bytes.data(), bytes.size());
    ASSERT_GT(compressed.CompressedSize(), 0);
    std::string stored = Stored(compressed);
    stored.replace(4, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    constexpr size_t Bound = size_t(32) << 20;

    std::istringstream in(stored, std::ios::binary);
    allocation_probe::ResetLargestAllocation();
    const CompressedBuffer read(in);
    EXPECT_LE(allocation_probe::LargestAllocation(), Bound);
    EXPECT_EQ(read.UncompressedSize(), bytes.size());
    EXPECT_TRUE(read.Bytes() == bytes);

    std::vector<uint8_t> restored;
    allocation_probe::ResetLargestAllocation();
    ASSERT_TRUE(UncompressBytes(compressed.Bytes(), restored, 0xFFFFFFFF));
    EXPECT_LE(allocation_probe::LargestAllocation(), Bound);
    EXPECT_TRUE(restored == bytes);
}

TEST(CompressBytes, ASmallBlockCostsMemoryInProportionToItself) {
    // A few compressed bytes under a generous limit: the output grows from
    // the input's size, it is not zero-filled to megabytes up front.
    const std::vector<uint8_t> bytes = {'s', 'm', 'a', 'l', 'l'};
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressBytes(bytes, compressed));
    ASSERT_LE(compressed.size(), 16u);
    for (const uint32_t limit : {uint32_t(1) << 24, uint32_t(0xFFFFFFFF)}) {
        std::vector<uint8_t> restored;
        allocation_probe::ResetLargestAllocation();
        ASSERT_TRUE(UncompressBytes(compressed, restored, limit));
        EXPECT_LE(allocation_probe::LargestAllocation(), 4096u) << limit;
        EXPECT_TRUE(restored == bytes);
    }

    const CompressedBuffer small(bytes.data(), bytes.size());
    std::string stored = Stored(small);
    // A stated size as large as the block could honestly give.
    const uint32_t stated = uint32_t(small.CompressedSize()) * 1032;
    for (int i = 0; i < 4; ++i) stored[4 + i] = char(stated >> (8 * i));
    std::istringstream in(stored, std::ios::binary);
    allocation_probe::ResetLargestAllocation();
    const CompressedBuffer read(in);
    EXPECT_LE(allocation_probe::LargestAllocation(), 4096u);
    EXPECT_TRUE(read.Bytes() == bytes);
}

TEST(Zlib, ErrorTextsAreTheSystemsOwn) {
    const std::vector<std::pair<int, std::string>> table = {
        {Z_VERSION_ERROR, "zlib version mismatch!\n"},
        {Z_BUF_ERROR, "zlib buffer error!\n"},
        {Z_MEM_ERROR, "out of memory\n"},
        {Z_DATA_ERROR, "invalid or incomplete deflate data\n"},
        {Z_STREAM_ERROR, "invalid compression level\n"},
        {Z_ERRNO, "error reading stdin\n"},
        {Z_OK, "Zlib error!"},
        {Z_NEED_DICT, "Zlib error!"},
        {12345, "Zlib error!"},
    };
    for (const auto& [code, text] : table) {
        RawLogCapture log;
        LogZlibError(code);
        EXPECT_THAT(log.Messages(), ElementsAre(text)) << code;
    }
}

TEST(Zlib, ArgumentErrorsFailSilently) {
    RawLogCapture log;
    uint8_t source[4] = {1, 2, 3, 4};
    uint8_t destination[64];
    uint32_t length = sizeof destination;
    EXPECT_FALSE(ZlibCompress(nullptr, 4, destination, length));
    EXPECT_FALSE(ZlibCompress(source, 0, destination, length));
    EXPECT_FALSE(ZlibCompress(source, 4, nullptr, length));
    EXPECT_FALSE(ZlibUncompress(source, 4, destination, length = 0));
    EXPECT_FALSE(ZlibUncompress(nullptr, 4, destination, length = 64));
    EXPECT_THAT(log.Messages(), IsEmpty());
}

TEST(Zlib, ADestinationThatFillsBeforeTheEndIsAFailure) {
    RawLogCapture log;
    const std::vector<uint8_t> bytes = RandomBytes(1000, 4);
    std::vector<uint8_t> destination(100);
    uint32_t length = uint32_t(destination.size());
    EXPECT_FALSE(ZlibCompress(bytes.data(), uint32_t(bytes.size()), destination.data(), length));
    EXPECT_THAT(log.Messages(), ElementsAre("Zlib error!"));
}

TEST(Zlib, UncompressOfForeignDataFails) {
    RawLogCapture log;
    const std::string text = "this is not a zlib stream";
    uint8_t destination[100];
    uint32_t length = sizeof destination;
    EXPECT_FALSE(ZlibUncompress(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()), destination,
                                length));
    EXPECT_THAT(log.Messages(), ElementsAre("invalid or incomplete deflate data\n"));
}

TEST(Zlib, UncompressIntoTooSmallASizeFailsRatherThanCutting) {
    RawLogCapture log;
    std::vector<uint8_t> out;
    EXPECT_FALSE(UncompressBytes(Compress2(RepetitiveBytes(2000)), out, 1999));
    EXPECT_THAT(log.Messages(), ElementsAre("zlib buffer error!\n"));
}

TEST(Zlib, CompressSetsTheLengthToAStreamZlibReads) {
    const std::vector<uint8_t> bytes = RepetitiveBytes(10000);
    std::vector<uint8_t> destination(compressBound(uLong(bytes.size())));
    uint32_t length = uint32_t(destination.size());
    ASSERT_TRUE(ZlibCompress(bytes.data(), uint32_t(bytes.size()), destination.data(), length));
    std::vector<uint8_t> restored(bytes.size());
    uLongf restoredLength = uLongf(restored.size());
    ASSERT_EQ(uncompress(restored.data(), &restoredLength, destination.data(), length), Z_OK);
    EXPECT_EQ(restoredLength, bytes.size());
    EXPECT_TRUE(restored == bytes);
}

} // namespace
