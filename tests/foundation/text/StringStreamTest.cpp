/*
 * Checks the record that String writes to a stream and reads back: a 32-bit count of stored bytes,
 * a 32-bit text length, then the text with a closing NUL. Int32Bytes and Record build such records
 * by hand, so both directions are also held against fixed bytes and not just against each other. A
 * read that fails must leave the target string as it was, and the allocation probe shows that a
 * huge count reserves no matching memory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "foundation/text/String.h"
#include "foundation/support/AllocationProbe.h"

namespace {

std::string Int32Bytes(std::int32_t value) {
    // Working on the unsigned bits keeps the result the same for negative values and on any host:
    // 0x0102 gives the bytes 02 01 00 00.
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
            static_cast<char>((bits >> 16) & 0xFF), static_cast<char>(bits >> 24)};
}

// The two counts are passed separately from the bytes, so a test can build a record whose counts
// do not match its content.
std::string Record(std::int32_t stored, std::int32_t length, const std::string& bytes) {
    return Int32Bytes(stored) + Int32Bytes(length) + bytes;
}

TEST(StringStream, WritesLengthPlusOneLengthBytesAndNul) {
    std::ostringstream out;
    String("abc").WriteToStream(out);
    const std::string expected = Record(4, 3, std::string("abc\0", 4));
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(out.str().size(), 12u);

    std::ostringstream empty;
    String().WriteToStream(empty);
    EXPECT_EQ(empty.str(), Record(1, 0, std::string(1, '\0')));
}

TEST(StringStream, LengthsAreLittleEndian) {
    std::ostringstream out;
    String(std::string(0x0102, 'x')).WriteToStream(out);
    const std::string bytes = out.str();
    // 0x0102 is 258 characters, so the stored count with the NUL is 259, or 0x0103.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x03\x01\x00\x00\x02\x01\x00\x00", 8));
}

TEST(StringStream, RoundTripsSeveralStringsInOneStream) {
    std::stringstream stream;
    const String texts[] = {String("abc"), String(), String("with \xFF high\tbytes")};
    for (const String& text : texts) text.WriteToStream(stream);
    for (const String& text : texts) {
        // The old content makes sure that reading the empty string really clears the target.
        String read("old");
        read.ReadFromStream(stream);
        EXPECT_EQ(read, text);
    }
    EXPECT_TRUE(stream.good());
}

TEST(StringStream, InnerNulCutsTheTextReadBack) {
    std::stringstream stream;
    String(std::string("ab\0cd", 5)).WriteToStream(stream);
    String read;
    read.ReadFromStream(stream);
    EXPECT_EQ(read, "ab");
    EXPECT_TRUE(stream.good()) << "all stored bytes were consumed";
    // Must come after the check of good(), because peeking at the end sets the end-of-file bit.
    EXPECT_EQ(stream.peek(), EOF);
}

TEST(StringStream, TextWithoutNulIsKeptWithinTheBytesRead) {
    std::istringstream stream(Record(3, 3, "xyz") + "tail");
    String read;
    read.ReadFromStream(stream);
    EXPECT_EQ(read, "xyz");
    std::string rest;
    stream >> rest;
    EXPECT_EQ(rest, "tail");
}

TEST(StringStream, FailedStreamsAreLeftAlone) {
    std::ostringstream out;
    out.setstate(std::ios::failbit);
    String("abc").WriteToStream(out);
    EXPECT_EQ(out.str(), "");

    std::istringstream in(Record(4, 3, std::string("abc\0", 4)));
    in.setstate(std::ios::failbit);
    String read("kept");
    read.ReadFromStream(in);
    EXPECT_EQ(read, "kept");
}

TEST(StringStream, TruncatedRecordFailsTheStreamAndKeepsTheString) {
    const std::string whole = Record(11, 10, std::string("0123456789\0", 11));
    // The whole record has 19 bytes. Cuts at 0 and 3 hit the first count, 4 and 7 the second, and
    // 8, 12 and 18 the text, where 18 lacks just the closing NUL.
    for (std::size_t cut : {0u, 3u, 4u, 7u, 8u, 12u, 18u}) {
        std::istringstream stream(whole.substr(0, cut));
        String read("kept");
        read.ReadFromStream(stream);
        EXPECT_TRUE(stream.fail()) << "cut at " << cut;
        EXPECT_EQ(read, "kept") << "cut at " << cut;
    }
}

TEST(StringStream, HostileLengthsFailWithoutLargeAllocations) {
    const struct {
        std::int32_t stored;
        const char* what;
    } cases[] = {
        {-1, "negative"},
        {INT32_MIN, "most negative"},
        {INT32_MAX, "2 GiB"},
        {0x40000000, "1 GiB"},
    };
    for (const auto& c : cases) {
        std::istringstream stream(Record(c.stored, 3, std::string("abc\0", 4)));
        String read("kept");
        // Reset only after the stream and the string exist, so that their own allocations do not
        // count.
        allocation_probe::ResetLargestAllocation();
        read.ReadFromStream(stream);
        EXPECT_LT(allocation_probe::LargestAllocation(), 1u << 20) << c.what;
        EXPECT_TRUE(stream.fail()) << c.what;
        EXPECT_EQ(read, "kept") << c.what;
    }
}

// A writer stores 1 for an empty string, for its NUL. A count of 0 is accepted as well and takes
// nothing from what follows.
TEST(StringStream, ZeroStoredLengthGivesTheEmptyString) {
    std::istringstream stream(Record(0, 0, "") + "next");
    String read("old");
    read.ReadFromStream(stream);
    EXPECT_EQ(read, "");
    EXPECT_TRUE(stream.good());
}

}  // namespace
