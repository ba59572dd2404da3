// File conversations between two peers on loopback: a real sender and a real
// receiver, with and without the hash, and a scripted sender that announces
// names, sizes and data no honest peer would, against the receiver.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/Paths.h"
#include "server/files/ReceivedName.h"
#include "server/support/LoopbackPair.h"
#include "server/wire/WinsockFile.h"
#include "support/LogCapture.h"
#include "support/Watchdog.h"
#include "support/WorkingDirectoryScope.h"

namespace {

namespace fs = std::filesystem;
using servertest::LoopbackPair;

std::string Bytes(std::size_t count) {
    std::string bytes(count, '\0');
    // Multiplying by 7 alone would repeat after 256 bytes; the slowly growing second term shifts
    // each repetition. Byte 0 is 0 and byte 256 is 1793 % 256 = 1, so a lost or doubled block of
    // 256 bytes changes the contents.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = char((i * 7 + i / 251) % 256);
    return bytes;
}

// An unreadable file gives an empty string, so tests that expect nothing to be stored ask for
// existence instead.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A name as the refusal shows it: control bytes as \xNN.
std::string Printable(const std::string& name) {
    std::string shown;
    for (const char c : name) {
        // The cast keeps bytes of 0x80 and above from counting as negative, and so as control
        // bytes, where char is signed. "x\ny" is shown as "x\x0Ay".
        if (std::uint8_t(c) < 0x20 || c == 0x7F)
            shown += String::Format("\\x%02X", unsigned(std::uint8_t(c)));
        else
            shown += c;
    }
    return shown;
}

// Every path below `folder`, for comparing what a conversation left.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::none, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        found.insert(it->path().string());
    return found;
}

class FileConversation : public ::testing::Test {
protected:
    void SetUp() override {
        // These limits apply to the whole process, so TearDown resets them; the far socket gets
        // its own below because the scripts use it directly.
        SetSocketTimeouts({2000, 2000, 2000});
        ASSERT_TRUE(pair.Ready());
        const timeval wait{2, 0};
        setsockopt(pair.far, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        setsockopt(pair.far, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        source_ = fs::absolute("sent-" + std::to_string(getpid()));
        fs::create_directories(source_);
    }
    void TearDown() override {
        SetSocketTimeouts({});
        fs::remove_all(source_);
    }

    // The far side sends with `sender` while the near side receives.
    bool Receive(const std::function<void()>& sender, bool withHash, const String* expected = nullptr) {
        // The peer runs beside the receiver because a conversation goes both ways. Joining it
        // before returning makes the sender's result and answer ready for the caller; a null
        // expected name leaves the choice of name to the sender.
        std::thread peer(sender);
        WinsockFile receiver;
        const bool received = receiver.Recv(pair.near, withHash, expected);
        peer.join();
        return received;
    }
    // A real sender on the far side; its result lands in `sent`.
    std::function<void()> RealSender(const fs::path& local, const String& announced, bool withHash, bool& sent) {
        // Everything but the result is copied, so the caller's temporaries may go. The result is
        // held by reference and must live until Receive has joined the thread.
        return [this, local, announced, withHash, &sent] {
            WinsockFile file;
            // The mapper ignores its arguments and returns the fixed name, so a test can announce
            // any name for any local file.
            sent = file.Send(pair.far, withHash, [announced](const String&, const String&, const String&) {
                return announced;
            }, String(local.string()), "", "");
        };
    }
    void FarFrame(const std::string& payload) const {
        const std::uint32_t n = std::uint32_t(payload.size());
        // A frame is a four-byte length, lowest byte first, and then the payload: "probe" goes out
        // as 05 00 00 00 and five letters. Building the header from a character list keeps its
        // zero bytes.
        const std::string frame = std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + payload;
        // With this flag a closed connection gives an error here instead of a signal that would
        // end the process. A failed assertion leaves only this helper, not the test that called
        // it.
        ASSERT_EQ(send(pair.far, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
    }
    std::string FarReadFrame() const {
        NetBuffer buffer;
        // A failed read gets a text of its own, so it cannot be confused with a frame that arrived
        // empty.
        if (!WinsockFile::Read(pair.far, buffer)) return "<none>";
        return buffer.ToString();
    }

    testsupport::Watchdog watchdog_{std::chrono::seconds(60)};
    testsupport::WorkingDirectoryScope work_;
    LoopbackPair pair;
    fs::path source_;
};

struct SizeCase {
    std::size_t bytes;
    bool withHash;
};

TEST_F(FileConversation, FilesArriveByteForByteWithAndWithoutTheHash) {
    // The sizes lie below the 64-byte hash, one byte above it, at 32768, and beyond what 16 bits
    // can count.
    for (const SizeCase c : std::vector<SizeCase>{{3, false}, {3, true}, {65, false}, {65, true}, {32768, false},
                                                  {32768, true}, {70000, false}, {70000, true}}) {
        SCOPED_TRACE(std::to_string(c.bytes) + (c.withHash ? " with hash" : " without hash"));
        const std::string contents = Bytes(c.bytes);
        const fs::path local = source_ / "a.draw";
        WriteAll(local, contents);
        // The name carries the size but not the hash setting, so the round with the hash meets the
        // file that the plain round of that size stored.
        const String announced = "Viewer\\Vumo\\SaveFiles\\a" + String(int(c.bytes)) + ".draw";
        bool sent = false;
        testsupport::LogCapture log;
        EXPECT_TRUE(Receive(RealSender(local, announced, c.withHash, sent), c.withHash));
        EXPECT_TRUE(sent);
        EXPECT_EQ(ReadAll(work_.Native("Viewer/Vumo/SaveFiles/a" + std::to_string(c.bytes) + ".draw")), contents);
        EXPECT_TRUE(log.HasMessage("Receive Size: " + std::to_string(c.bytes)));
    }
}

TEST_F(FileConversation, AnEmptyOrMissingFileSendsOnlyTheMarker) {
    WriteAll(source_ / "empty.draw", "");
    for (const fs::path& local : {source_ / "empty.draw", source_ / "missing.draw"}) {
        // Starts as true, so the false expected below must come from the sender itself.
        bool sent = true;
        testsupport::LogCapture log;
        EXPECT_FALSE(Receive(RealSender(local, "x.draw", false, sent), false));
        EXPECT_FALSE(sent);
        bool markerLogged = false;
        for (const std::string& message : log.Messages())
            markerLogged = markerLogged || message.find("|WinsockFile::Recv MAJOR PROBLEM FILE COULDN'T LOAD") !=
                                               std::string::npos;
        EXPECT_TRUE(markerLogged);
        EXPECT_FALSE(fs::exists(work_.Native("x.draw")));
        // Nothing followed the marker: the next frame on the line is a new one.
        FarFrame("probe");
        NetBuffer next;
        ASSERT_TRUE(WinsockFile::Read(pair.near, next));
        EXPECT_EQ(next.ToString(), "probe");
    }
}

TEST_F(FileConversation, TheHashFoldsEveryByteIntoSixtyFourBytes) {
    WinsockFile three;
    three.data = {1, 0, 3};
    // The lengths are given so that the zero bytes count. Data shorter than 64 bytes keeps its
    // place at the front and is filled up with zeros.
    EXPECT_EQ(three.Hash(), std::string("\x01\x00\x03", 3) + std::string(61, '\0'));
    WinsockFile sixtyFive;
    sixtyFive.data.resize(65);
    for (std::size_t i = 0; i < 65; ++i) sixtyFive.data[i] = std::uint8_t(i + 1);
    const String hash = sixtyFive.Hash();
    ASSERT_EQ(hash.size(), 64u);
    // Byte 64 holds 65 and wraps round to position 0, where it is combined with the 1 already
    // there: 1 ^ 65 = 64. Position 1 has no second byte and stays 2.
    EXPECT_EQ(std::uint8_t(hash[0]), std::uint8_t(1 ^ 65));
    EXPECT_EQ(std::uint8_t(hash[1]), 2);
    WinsockFile empty;
    // No data gives no hash at all, rather than 64 zero bytes.
    EXPECT_EQ(empty.Hash(), "");
}

TEST_F(FileConversation, WithTheHashAnIdenticalFileIsDeclinedAndAnotherSizeIsSentAgain) {
    const fs::path local = source_ / "b.draw";
    WriteAll(local, std::string("a\0", 2));
    const fs::path target = work_.Native("b.draw");
    WriteAll(target, std::string("a\0", 2));
    // The stored file already equals the one to be sent, so its write time is the only sign of an
    // unwanted save.
    const auto stamp = fs::last_write_time(target);
    bool sent = false;
    testsupport::LogCapture log;
    EXPECT_TRUE(Receive(RealSender(local, "b.draw", true, sent), true));
    // A declined file counts as success on both sides, since the receiver already has what was
    // offered.
    EXPECT_TRUE(sent);
    EXPECT_TRUE(log.HasMessage("b.draw have"));
    EXPECT_EQ(fs::last_write_time(target), stamp) << "no data frame, nothing written";

    // "a" folds to the same hash as "a\0", but its size differs.
    WriteAll(target, "a");
    EXPECT_TRUE(Receive(RealSender(local, "b.draw", true, sent), true));
    EXPECT_TRUE(sent);
    // The hash alone would have declined the file, so the size must take part in the decision; the
    // second byte arriving proves that the data was really sent.
    EXPECT_TRUE(log.HasMessage("b.draw need"));
    EXPECT_EQ(ReadAll(target), std::string("a\0", 2));
}

TEST_F(FileConversation, ASizeWithALeadingBlankReadsAsZeroAndTheDataIsStoredAsReceived) {
    testsupport::LogCapture log;
    const bool received = Receive(
        [this] {
            FarFrame("c.draw");
            // The blank stops the number from being read, and a size of 0 does not hold the data
            // to any length: all 12 bytes behind it are stored.
            FarFrame(" 12");
            FarFrame("twelve bytes");
            // Only the start of the answer is compared, because the rest of its text is not fixed
            // by this test.
            EXPECT_EQ(FarReadFrame().rfind("Got It In ", 0), 0u);
        },
        false);
    EXPECT_TRUE(received);
    EXPECT_TRUE(log.HasMessage("Receive Size: 0"));
    EXPECT_EQ(ReadAll(work_.Native("c.draw")), "twelve bytes");
}

TEST_F(FileConversation, DataOfAnotherLengthThanAnnouncedIsNotSaved) {
    // Against an announced size of 12, one payload is too short at 5 bytes and the other too long
    // at 40.
    for (const std::string& data : {std::string("short"), std::string(40, 'x')}) {
        SCOPED_TRACE(data.size());
        std::string answer;
        EXPECT_FALSE(Receive(
            [&] {
                FarFrame("d.draw");
                FarFrame("12");
                FarFrame(data);
                // The answer is read even though the save is refused; left unread, it would be the
                // first frame the sender finds in the next round.
                answer = FarReadFrame();
            },
            false));
        EXPECT_EQ(answer.rfind("Got It In ", 0), 0u) << "the sender still gets its answer";
        EXPECT_FALSE(fs::exists(work_.Native("d.draw")));
    }
}

TEST_F(FileConversation, AFailedSaveIsAnsweredButReportedAsAFailure) {
    // A plain file stands where the announced path needs a folder, so the name passes the checks
    // and the failure comes only when saving.
    WriteAll(work_.Native("plain"), "a file, not a folder");
    std::string answer;
    testsupport::LogCapture log;
    EXPECT_FALSE(Receive(
        [&] {
            FarFrame("plain\\e.draw");
            FarFrame("3");
            FarFrame("abc");
            answer = FarReadFrame();
        },
        false));
    EXPECT_EQ(answer.rfind("Got It In ", 0), 0u);
    bool logged = false;
    for (const std::string& message : log.Messages())
        logged = logged || message.find("SAVE FILE FAILED: plain\\e.draw") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(FileConversation, NamesLeadingOutOfTheWorkingDirectoryAreRefusedAndTheStreamStaysInStep) {
    const fs::path outside = fs::absolute("outside-" + std::to_string(getpid()));
    fs::create_directories(outside);
    // "link\x" contains nothing suspicious as text; only following the link on disk shows that it
    // leads out.
    fs::create_directory_symlink(outside, work_.Native("link"));
    // The string with the zero byte needs its length given, or it would shrink to "x", which is a
    // valid name.
    const std::vector<std::string> names = {"..\\x",   "a\\..\\..\\x", "/etc/x",   "\\x",    "C:\\x",
                                            "\\\\host\\x", "",           std::string("x\0y", 3), "x\ny", "link\\x"};
    const fs::path local = source_ / "next.draw";
    WriteAll(local, "next");
    // The test's own log (beside the working directory) exists before the
    // listings are taken.
    const testsupport::LogCapture opened;
    Log("Listing the folders around the working directory");
    const std::set<std::string> workBefore = Listing(work_.Path());
    const std::set<std::string> parentBefore = Listing(work_.Path().parent_path());
    for (const bool withHash : {false, true}) {
        for (const std::string& name : names) {
            SCOPED_TRACE(name + (withHash ? " with hash" : ""));
            testsupport::LogCapture log;
            std::string answer;
            EXPECT_FALSE(Receive(
                [&] {
                    FarFrame(name);
                    FarFrame("3");
                    // With the hash a third frame follows the size: "abc" folded to 64 bytes is
                    // the three letters and 61 zeros.
                    if (withHash) FarFrame(std::string("abc") + std::string(61, '\0'));
                    if (withHash) {
                        answer = FarReadFrame();
                        // After "No" the receiver expects no data. Sending it anyway would put a
                        // stray frame in front of the next conversation.
                        return;
                    }
                    FarFrame("abc");
                    answer = FarReadFrame();
                },
                withHash));
            EXPECT_TRUE(log.HasMessage("Refused file name from the server: '" + Printable(name) + "'"));
            // Each mode ends a refused file in its own way: the hash exchange declines the data
            // before it is sent, while the plain one still takes the data and answers it.
            if (withHash)
                EXPECT_EQ(answer, "No");
            else
                EXPECT_EQ(answer.rfind("Got It In ", 0), 0u);
            // The next conversation on the same connection is whole.
            bool sent = false;
            // A frame too many or too few left by the refusal would be misread as this file's name
            // or size, so a whole transfer proves that both sides are in step.
            EXPECT_TRUE(Receive(RealSender(local, "next.draw", withHash, sent), withHash));
            EXPECT_TRUE(sent);
            // Removed so that the next round with the hash has to transfer it again, and so that
            // the final listings match the first ones.
            fs::remove(work_.Native("next.draw"));
        }
    }
    // Compared after all rounds, so one stray file from any name in either mode is enough to fail.
    EXPECT_EQ(Listing(work_.Path()), workBefore);
    EXPECT_EQ(Listing(work_.Path().parent_path()), parentBefore);
    EXPECT_TRUE(fs::is_empty(outside));
    fs::remove_all(outside);
}

TEST_F(FileConversation, AnExpectedNameTakesOnlyThatNameAndMayLieOutsideTheWorkingDirectory) {
    // An absolute path, which would be refused as an announced name if the caller had not asked
    // for it.
    const String wanted = String(source_.string()) + "/wanted.draw";
    std::string answer;
    testsupport::LogCapture log;
    EXPECT_FALSE(Receive(
        [&] {
            FarFrame("other.draw");
            FarFrame("3");
            FarFrame("abc");
            // Takes the answer to the refused file off the connection, so the second conversation
            // below does not read it as its own.
            answer = FarReadFrame();
        },
        false, &wanted));
    EXPECT_TRUE(log.HasMessage("Refused file name from the server: 'other.draw'"));
    EXPECT_FALSE(fs::exists(work_.Native("other.draw")));
    EXPECT_FALSE(fs::exists(source_ / "wanted.draw"));

    // The same name in the program's backslash form is that file.
    const String announced = WithSlashes(wanted).ReplaceAll("/", "\\");
    EXPECT_TRUE(Receive(
        [&] {
            FarFrame(announced);
            FarFrame("3");
            FarFrame("abc");
            answer = FarReadFrame();
        },
        false, &wanted));
    EXPECT_EQ(ReadAll(source_ / "wanted.draw"), "abc");
}

TEST_F(FileConversation, AFileOfTwoGibibytesOrMoreSendsTheMarkerInstead) {
    const fs::path local = source_ / "huge.draw";
    {
        // Creates the file empty and closes it, because resizing needs a file that exists.
        std::ofstream(local, std::ios::binary) << "";
    }
    // The length is 4 GiB and 100 bytes, which cut to 32 bits would look like a small file of 100.
    // The cast makes the shift happen in a wide type, as 4 shifted by 30 overflows an int.
    fs::resize_file(local, (std::uintmax_t(4) << 30) + 100);
    WinsockFile file;
    EXPECT_FALSE(file.Load(String(local.string())));
    // A refused load leaves no partial data behind that a later step could send.
    EXPECT_TRUE(file.data.empty());
    bool sent = true;
    // The receiver gets the marker where it expects the file's name, reports failure and stores
    // nothing.
    EXPECT_FALSE(Receive(RealSender(local, "huge.draw", false, sent), false));
    EXPECT_FALSE(sent);
    EXPECT_FALSE(fs::exists(work_.Native("huge.draw")));
}

struct NameCase {
    std::string name;
    bool plain;
};

TEST(ReceivedName, OnlyPlainRelativeNamesPass) {
    // Two dots are refused only as a whole part of the path, so "a..b" passes and "a\.." does not.
    // Both kinds of slash separate parts, a colon is refused even without a slash after it, and a
    // tab or byte 0x7F counts as a control byte.
    for (const NameCase& c : std::vector<NameCase>{{"a.draw", true},
                                                   {"Viewer\\Vumo\\SaveFiles\\a.draw", true},
                                                   {"a/b/c", true},
                                                   {"a..b", true},
                                                   {"", false},
                                                   {"..", false},
                                                   {"a\\..", false},
                                                   {"/x", false},
                                                   {"\\x", false},
                                                   {"C:x", false},
                                                   {"x\ty", false},
                                                   {std::string("x\x7f", 2), false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPlainRelativeName(c.name), c.plain);
    }
}

}  // namespace
