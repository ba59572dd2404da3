// Frames over loopback: the bytes each sender puts on the wire, the pieces
// a frame goes out in (seen through the scripted socket table), the retries
// after a lack of buffer space, and the reader's answers to split headers,
// cut frames and announced lengths no peer should be trusted with.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "server/support/LoopbackPair.h"
#include "server/support/ScriptedSocketCalls.h"
#include "server/wire/WinsockFile.h"
#include "support/AllocationCap.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"

namespace {

using Clock = std::chrono::steady_clock;
using servertest::LoopbackPair;
using servertest::RecordedSend;
using servertest::ScriptedSocketCalls;

// Gives each test a connected pair of sockets: the code under test works on pair.near, while the
// test plays the peer on pair.far with plain socket calls, so that neither side's framing can hide
// a mistake of the other's.
class Frames : public ::testing::Test {
protected:
    void SetUp() override {
        SetSocketTimeouts({2000, 2000, 2000});
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a pair that
        // isn't connected.
        ASSERT_TRUE(pair.Ready());
        // After two seconds without data a read on the far side gives up, so a frame that comes
        // out too short fails a comparison and does not hang the test.
        const timeval wait{2, 0};
        setsockopt(pair.far, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    // These settings belong to no single object and would outlast the test: a frame cap of 1000 or
    // a limit of 300 ms must not reach the next one.
    void TearDown() override {
        SetSocketTimeouts({});
        WinsockFile::SetFrameCap(WinsockFile::kDefaultFrameCap);
        WinsockFile::SetNoBufferSpaceLimit(std::chrono::seconds(10));
    }

    // `count` bytes from the far side (fewer when it stops sending).
    std::string FarReads(std::size_t count) const {
        std::string bytes(count, '\0');
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = recv(pair.far, bytes.data() + got, count - got, 0);
            // Zero means the near side closed, a negative result an error or the timeout. Either
            // way the caller gets the bytes that came so far.
            if (n <= 0) break;
            got += std::size_t(n);
        }
        bytes.resize(got);
        return bytes;
    }
    // Waits up to 50 ms. A closed connection also makes poll return more than 0, so false means
    // that the line is both open and quiet.
    bool FarHasMore() const {
        pollfd entry{pair.far, POLLIN, 0};
        return poll(&entry, 1, 50) > 0;
    }
    // Blocks once the socket buffers are full, which is why a large frame is sent from a thread of
    // its own. A failed ASSERT leaves only this helper; the calling test goes on.
    void FarSends(const std::string& bytes) const {
        ASSERT_EQ(send(pair.far, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }

    LoopbackPair pair;
};

// The length as four bytes, lowest first: 70000 is 0x00011170 and gives 70 11 01 00. The braces
// build the string from single characters, so zero bytes count too.
std::string Header(std::uint32_t length) {
    return std::string{char(length), char(length >> 8), char(length >> 16), char(length >> 24)};
}

// i * 131 alone repeats after 256 bytes, and a piece of 32768 is a multiple of that, so a piece
// sent from the wrong offset would look right. The i / 251 term breaks the repetition: byte 0 is
// 0, byte 32768 is 130.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char(i * 131 + i / 251);
    return bytes;
}

// Matches a line that starts with "* " and ends in "|", the function, a space and the message.
// Comparing the lengths, with 2 for the bar and the space, rules out any text after the message,
// so "READ ERROR 5 10" would not match a line that goes on.
bool LogHasEnding(const testsupport::LogCapture& log, const std::string& function, const std::string& message) {
    for (const std::string& line : log.Messages())
        if (line.rfind("* ", 0) == 0 && line.find("|" + function + " " + message) != std::string::npos &&
            line.size() == line.find("|" + function + " ") + function.size() + 2 + message.size())
            return true;
    return false;
}

TEST_F(Frames, AnEmptyTextIsFourZeroBytes) {
    NetBuffer buffer;
    ASSERT_TRUE(SendStringFrame(pair.near, buffer, ""));
    EXPECT_EQ(FarReads(4), std::string(4, '\0'));
    EXPECT_FALSE(FarHasMore());
}

TEST_F(Frames, AnEmptyTextWithItsNulIsOneZeroByte) {
    ASSERT_TRUE(SendStringFrameWithNul(pair.near, ""));
    // The length counts the NUL, so the empty text announces 1 and its payload is the fifth byte.
    EXPECT_EQ(FarReads(5), std::string("\x01\0\0\0\0", 5));
    EXPECT_FALSE(FarHasMore());
}

TEST_F(Frames, ATextGoesOutAfterItsLittleEndianLength) {
    NetBuffer buffer;
    // The count of 11 takes in the NUL and the x behind it; with the header, 15 bytes arrive.
    const String text(std::string("Fall in: \0x", 11));
    ASSERT_TRUE(SendStringFrame(pair.near, buffer, text));
    EXPECT_EQ(FarReads(15), Header(11) + text);
    ASSERT_TRUE(SendStringFrameWithNul(pair.near, "abc"));
    EXPECT_EQ(FarReads(8), Header(4) + std::string("abc\0", 4));
}

TEST_F(Frames, SeventyThousandBytesGoOutInPiecesOf32768) {
    ScriptedSocketCalls calls;
    const std::string payload = Pattern(70000);
    std::string received;
    // The far side reads while Write runs, since a Write that fills the socket buffers can't go on
    // until someone empties them.
    std::thread reader([&] { received = FarReads(70004); });
    EXPECT_TRUE(WinsockFile::Write(pair.near, payload.data(), 70000));
    reader.join();
    EXPECT_EQ(received, Header(70000) + payload);
    const std::vector<RecordedSend> sends = calls.Sends();
    // Header and payload are cut as one run of 70004 bytes: twice 32768 leaves 4468. The offsets
    // therefore count the four header bytes too.
    ASSERT_EQ(sends.size(), 3u);
    EXPECT_EQ(sends[0].result, 32768);
    EXPECT_EQ(sends[1].result, 32768);
    EXPECT_EQ(sends[2].result, 4468);
    EXPECT_EQ(sends[1].offset, 32768u);
    EXPECT_EQ(sends[2].offset, 65536u);
}

TEST_F(Frames, AShortSendGoesOnWhereItStopped) {
    ScriptedSocketCalls calls;
    calls.LimitSends(1000);
    const std::string payload = Pattern(5000);
    std::string received;
    std::thread reader([&] { received = FarReads(5004); });
    EXPECT_TRUE(WinsockFile::Write(pair.near, payload.data(), 5000));
    reader.join();
    EXPECT_EQ(received, Header(5000) + payload);
    const std::vector<RecordedSend> sends = calls.Sends();
    // 5004 bytes at no more than 1000 a call make five full sends and one of 4 bytes, at offsets 0
    // to 5000.
    ASSERT_EQ(sends.size(), 6u);
    for (std::size_t i = 0; i < sends.size(); ++i) EXPECT_EQ(sends[i].offset, i * 1000);
}

TEST_F(Frames, NoBufferSpaceRetriesTheSamePiece) {
    // 100 bytes fit into one piece of 104 with the header; 40000 need a second piece, so there the
    // failures hit a piece that is not the whole frame.
    for (const std::size_t size : {std::size_t(100), std::size_t(40000)}) {
        ScriptedSocketCalls calls;
        calls.FailSends(ENOBUFS, 3);
        const std::string payload = Pattern(size);
        std::string received;
        std::thread reader([&] { received = FarReads(size + 4); });
        EXPECT_TRUE(WinsockFile::Write(pair.near, payload.data(), std::uint32_t(size)));
        reader.join();
        EXPECT_EQ(received, Header(std::uint32_t(size)) + payload);
        const std::vector<RecordedSend> sends = calls.Sends();
        // Three failed attempts and the one that succeeds; the larger frame adds a send for its
        // remaining 7236 bytes.
        ASSERT_GE(sends.size(), 4u);
        const std::size_t piece = size >= 32768 ? 32768 : size + 4;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(sends[i].offset, 0u) << "attempt " << i << " of " << size;
            EXPECT_EQ(sends[i].length, piece) << "attempt " << i << " of " << size;
        }
        EXPECT_EQ(sends[3].result, long(piece));
    }
}

TEST_F(Frames, NoBufferSpaceForeverGivesUpWithinTheBound) {
    WinsockFile::SetNoBufferSpaceLimit(std::chrono::milliseconds(300));
    testsupport::LogCapture log;
    ScriptedSocketCalls calls;
    // The -1 makes the sends fail without end, so only the time limit can stop Write.
    calls.FailSends(ENOBUFS, -1);
    const auto start = Clock::now();
    EXPECT_FALSE(WinsockFile::Write(pair.near, "abc", 3));
    const auto took = Clock::now() - start;
    // The lower bound shows that Write used its whole limit before giving up; the upper one leaves
    // room for a slow machine.
    EXPECT_GE(took, std::chrono::milliseconds(300));
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    EXPECT_TRUE(LogHasEnding(log, "WinsockFile::Write", "WRITE ERROR 1 WSAENOBUFS"));
}

TEST_F(Frames, APeerClosedMidWriteFailsAndTheProcessLives) {
    // With the default action a SIGPIPE would end the test process, so reaching the next lines
    // shows that Write does not raise it.
    std::signal(SIGPIPE, SIG_DFL);
    testsupport::LogCapture log;
    pair.CloseFar();
    // A first send to a closed peer can still succeed, as the near side has not heard of the close
    // yet. Eight MiB take many pieces, so a later one meets the error.
    const std::string payload = Pattern(8 << 20);
    EXPECT_FALSE(WinsockFile::Write(pair.near, payload.data(), std::uint32_t(payload.size())));
    EXPECT_TRUE(LogHasEnding(log, "WinsockFile::Write", "WRITE ERROR 1 WSAECONNRESET"));
}

TEST_F(Frames, APayloadBeyondSignedSizesIsRefusedAtOnce) {
    ScriptedSocketCalls calls;
    testsupport::LogCapture log;
    // 0x80000000 is one more than the largest signed 32-bit number. The null pointer is never
    // read, because the length is refused before the payload is touched.
    EXPECT_FALSE(WinsockFile::Write(pair.near, nullptr, 0x80000000u));
    // Not even a header went out, so the peer is not left waiting for a payload.
    EXPECT_TRUE(calls.Sends().empty());
    EXPECT_TRUE(LogHasEnding(log, "WinsockFile::Write", "WRITE ERROR frame of 2147483648 bytes refused"));
}

TEST_F(Frames, ATextBeyond128MiBSendsAnEmptyFrameAndFreesTheBuffer) {
    NetBuffer buffer;
    ASSERT_TRUE(buffer.Reserve(65536));
    // One byte more than 128 * 1024 * 1024.
    const String text(std::size_t(134217729), 'a');
    // True says that a frame went out, not that the text did: the peer sees an empty text.
    EXPECT_TRUE(SendStringFrame(pair.near, buffer, text));
    EXPECT_EQ(FarReads(4), std::string(4, '\0'));
    EXPECT_FALSE(FarHasMore());
    EXPECT_EQ(buffer.Capacity(), 0u);
    EXPECT_EQ(buffer.Size(), 0u);
}

TEST_F(Frames, AnEmptyFrameReadsTrueAndEmpty) {
    NetBuffer buffer;
    // Old content shows whether a frame of length 0 really empties the buffer.
    buffer.AssignString("left over");
    FarSends(Header(0));
    EXPECT_TRUE(WinsockFile::Read(pair.near, buffer));
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.ToString(), "");
}

TEST_F(Frames, ALargeFrameReadsWhole) {
    const std::string payload = Pattern(3 << 20);
    std::thread writer([&] { FarSends(Header(std::uint32_t(payload.size())) + payload); });
    NetBuffer buffer;
    EXPECT_TRUE(WinsockFile::Read(pair.near, buffer));
    writer.join();
    EXPECT_EQ(buffer.ToString(), payload);
}

TEST_F(Frames, AHeaderSplitTwoAndTwoReads) {
    std::thread writer([&] {
        FarSends(Header(5).substr(0, 2));
        // The pause lets the first two header bytes arrive by themselves, so a reader that expects
        // all four from one recv would fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        FarSends(Header(5).substr(2) + "hello");
    });
    NetBuffer buffer;
    EXPECT_TRUE(WinsockFile::Read(pair.near, buffer));
    writer.join();
    EXPECT_EQ(buffer.ToString(), "hello");
}

TEST_F(Frames, APeerClosingAfterHalfThePayloadFailsWithTheCounts) {
    testsupport::LogCapture log;
    FarSends(Header(10) + "12345");
    pair.CloseFar();
    NetBuffer buffer;
    EXPECT_FALSE(WinsockFile::Read(pair.near, buffer));
    // Five bytes came of the ten announced. An orderly close before the end of a frame is reported
    // as a reset.
    EXPECT_TRUE(LogHasEnding(log, "WinsockFile::Read", "READ ERROR 5 10 WSAECONNRESET"));
}

TEST_F(Frames, APeerClosingInsideTheHeaderFails) {
    testsupport::LogCapture log;
    FarSends("\x05\x00");
    pair.CloseFar();
    NetBuffer buffer;
    EXPECT_FALSE(WinsockFile::Read(pair.near, buffer));
    // No counts here, because the announced length is not known before the header is whole.
    EXPECT_TRUE(LogHasEnding(log, "WinsockFile::Read", "READ ERROR WSAECONNRESET"));
}

TEST_F(Frames, AFrameAboveTheCapIsRefusedAndOneAtTheCapReads) {
    WinsockFile::SetFrameCap(1000);
    testsupport::LogCapture log;
    NetBuffer buffer;
    FarSends(Header(1001) + Pattern(1001));
    EXPECT_FALSE(WinsockFile::Read(pair.near, buffer));
    EXPECT_TRUE(LogHasEnding(log, "WinsockFile::Read", "READ ERROR frame of 1001 bytes refused"));

    // The refused frame's payload may still be waiting on the first pair and would be taken for
    // the next header, so the second half starts on a new connection.
    LoopbackPair fresh;
    ASSERT_TRUE(fresh.Ready());
    const std::string payload = Pattern(1000);
    ASSERT_EQ(send(fresh.far, (Header(1000) + payload).data(), 1004, 0), 1004);
    EXPECT_TRUE(WinsockFile::Read(fresh.near, buffer));
    EXPECT_EQ(buffer.ToString(), payload);
}

// Announced lengths read in a child whose allocations are capped at 1 MiB:
// nothing is sized from a header the bytes do not back.
struct AnnouncedCase {
    // The length the header claims; in each case just ten payload bytes follow it.
    std::uint32_t length;
    std::uint32_t cap;
    const char* error;
};

TEST(FrameLengths, AnnouncedLengthsAllocateNothingTheBytesDoNotBack) {
    const std::vector<AnnouncedCase> cases = {
        {0x80000000u, WinsockFile::kDefaultFrameCap, "READ ERROR frame of 2147483648 bytes refused"},
        {0xFFFFFFFFu, WinsockFile::kDefaultFrameCap, "READ ERROR frame of 4294967295 bytes refused"},
        {0x7FFFFFFFu, WinsockFile::kDefaultFrameCap, "READ ERROR frame of 2147483647 bytes refused"},
        // Allowed by the cap: the buffer grows only with the 10 bytes sent.
        {0x7FFFFFFFu, 0x7FFFFFFFu, "READ ERROR 10 2147483647 WSAECONNRESET"},
    };
    for (const AnnouncedCase& c : cases) {
        // Each case gets its own process, because the allocation cap can't be lifted again.
        testsupport::InChildProcess([&c] {
            SetSocketTimeouts({2000, 2000, 2000});
            WinsockFile::SetFrameCap(c.cap);
            LoopbackPair pair;
            ASSERT_TRUE(pair.Ready());
            const std::string bytes = Header(c.length) + "0123456789";
            ASSERT_EQ(send(pair.far, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
            // Closing after the ten bytes lets Read meet the end of the stream at once, not its
            // timeout.
            pair.CloseFar();
            testsupport::LogCapture log;
            NetBuffer buffer;
            // Set last, when the sockets, the log capture and the strings exist, so that the 1 MiB
            // is left for Read.
            const testsupport::AllocationCap cap(1 << 20);
            ASSERT_TRUE(cap.Installed());
            EXPECT_FALSE(WinsockFile::Read(pair.near, buffer));
            EXPECT_FALSE(cap.Exceeded());
            // Holds for the allowed length of 2147483647 too: the claim alone must not grow the
            // buffer past this bound.
            EXPECT_LE(buffer.Capacity(), std::size_t(WinsockFile::kTrustedHeaderBytes));
            EXPECT_TRUE(LogHasEnding(log, "WinsockFile::Read", c.error)) << c.error;
        });
    }
}

TEST(NetBufferText, ATextIsCopiedWholeAndTheCapacityKept) {
    NetBuffer buffer;
    ASSERT_TRUE(buffer.Reserve(65536));
    const String text(std::string("a\0b", 3));
    buffer.AssignString(text);
    EXPECT_EQ(buffer.Size(), 3u);
    // A text of 3 bytes reuses the reserved 65536 and does not shrink it; only Release gives the
    // memory back.
    EXPECT_EQ(buffer.Capacity(), 65536u);
    EXPECT_EQ(buffer.ToString(), text);
    buffer.Release();
    EXPECT_EQ(buffer.Capacity(), 0u);
    EXPECT_EQ(buffer.Data(), nullptr);
}

}  // namespace
