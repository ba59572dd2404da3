// Folder transfers between two peers on loopback: a real sender against a
// real receiver, and scripted peers that send counts, folder names and files
// no honest sender would, against the receiver.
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

#include "foundation/logging/Log.h"
#include "foundation/paths/Paths.h"
#include "server/files/WinsockDirectory.h"
#include "server/support/LoopbackPair.h"
#include "server/support/PlainFrames.h"
#include "support/LogCapture.h"
#include "support/Watchdog.h"
#include "support/WorkingDirectoryScope.h"

namespace {

namespace fs = std::filesystem;
using servertest::LoopbackPair;
using servertest::OfferPlainFile;
using servertest::ReadPlainFrame;
using servertest::WritePlainFrame;

// A file that cannot be opened reads as an empty string, so comparing with non-empty contents also
// proves that the file exists.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes the missing parent folders first, since opening a stream does not. The temporary stream
// closes at the end of the statement, so the bytes are in the file when the function returns.
void WriteAll(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Collects every path below the folder, at any depth. Errors end the walk instead of throwing, so
// a missing folder gives an empty set; the set makes comparisons independent of the order in which
// the file system lists entries.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::none, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        found.insert(it->path().string());
    return found;
}

bool HasMessageContaining(const testsupport::LogCapture& log, const std::string& part) {
    for (const std::string& message : log.Messages())
        if (message.find(part) != std::string::npos) return true;
    return false;
}

class DirectoryTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        // Short limits for the product's own socket calls, so a peer that stays silent fails a
        // test in about two seconds. They are shared settings, which is why TearDown puts the
        // defaults back.
        SetSocketTimeouts({2000, 2000, 2000});
        ASSERT_TRUE(pair.Ready());
        // The scripted side uses the far socket directly, so it gets its own two-second limits in
        // both directions; otherwise a missing answer would block its thread and the join in
        // Receive.
        const timeval wait{2, 0};
        setsockopt(pair.far, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        setsockopt(pair.far, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        // The process id keeps test processes that run at the same time apart. Remains under the
        // same name are removed first, because an extra file would change the counts that are
        // sent.
        source_ = fs::absolute("listed-" + std::to_string(getpid()));
        fs::remove_all(source_);
        fs::create_directories(source_);
    }
    void TearDown() override {
        SetSocketTimeouts({});
        fs::remove_all(source_);
    }

    // The local folder as SendDirectory takes it.
    String SourceFolder() const { return String(source_.string()) + "\\"; }

    // The near side receives while `peer` plays the sender on the far side.
    bool Receive(const std::function<void()>& peer, bool withHash, const String& confinedTo = String()) {
        // The peer needs its own thread because both ends wait for each other during a file
        // conversation. It is joined before the result is returned, so variables the peer sets by
        // reference can be read straight after the call.
        std::thread sender(peer);
        const bool received = WinsockDirectory::RecvDirectory(pair.near, withHash, "Download\\", "Viewer\\", confinedTo);
        sender.join();
        return received;
    }
    // A scripted sender writing these frames.
    std::function<void()> Frames(std::vector<std::string> frames) {
        // The frames are copied into the function, which therefore outlives the temporary list it
        // was made from. It only writes and reads no answers, so it suits counts and folder names.
        return [this, frames] {
            for (const std::string& frame : frames) WritePlainFrame(pair.far, frame);
        };
    }

    // Declared first, so it is destroyed last and still watches while the other members are torn
    // down.
    testsupport::Watchdog watchdog_{std::chrono::seconds(60)};
    testsupport::WorkingDirectoryScope work_;
    LoopbackPair pair;
    fs::path source_;
};

// Announces a listed path below "Got\" in place of the source folder.
WinsockFile::NameMapper BelowGot(const fs::path& source) {
    // The cut goes by length alone, so the local path must begin with the source folder and a
    // backslash. A listed "top.bin" directly in the source folder then becomes "Got\top.bin".
    const String prefix = String(source.string()) + "\\";
    return [prefix](const String& local, const String&, const String&) {
        return String("Got\\") + local.Substring(prefix.size());
    };
}

TEST_F(DirectoryTransfer, AnEmptyFolderSendsTwoZeroCountsAndTheReceiverMakesNothing) {
    testsupport::LogCapture log;
    // No reader runs yet: the two short count frames fit in the socket buffer, and the far side
    // reads them afterwards.
    ASSERT_TRUE(WinsockDirectory::SendDirectory(pair.near, true, SourceFolder(), BelowGot(source_), "", ""));
    // Sent on the same connection behind the counts, so any extra frame from SendDirectory would
    // be read in its place.
    WritePlainFrame(pair.near, "probe");
    EXPECT_EQ(ReadPlainFrame(pair.far), "0");
    EXPECT_EQ(ReadPlainFrame(pair.far), "0");
    EXPECT_EQ(ReadPlainFrame(pair.far), "probe") << "nothing follows the two counts";
    EXPECT_TRUE(log.HasMessage("Loading Directory: " + SourceFolder()));
    EXPECT_TRUE(log.HasMessage("Sending Directory Size: 0"));
    EXPECT_TRUE(log.HasMessage("Sending File Count: 0"));

    // The same two counts now travel the other way, written by a script, to test the receiver by
    // itself.
    EXPECT_TRUE(Receive(Frames({"0", "0"}), true));
    EXPECT_TRUE(Listing(work_.Path()).empty());
    EXPECT_TRUE(log.HasMessage("Getting Directory: Download\\ (Viewer\\, 1)"));
    EXPECT_TRUE(log.HasMessage("Read Directory Size: 0"));
    EXPECT_TRUE(log.HasMessage("Read File Count: 0"));
}

TEST_F(DirectoryTransfer, ATwoLevelTreeRoundTripsWithTheHash) {
    // The explicit length of 9 keeps the zero byte and what follows it; without it the string
    // would end at "top".
    WriteAll(source_ / "top.bin", std::string("top\0level", 9));
    // With its ending this file has 70003 bytes, a length that does not fit in 16 bits.
    WriteAll(source_ / "sub" / "inner.bin", std::string(70000, 'x') + "end");
    WriteAll(source_ / "sub" / "deeper" / "unlisted.bin", "one level too deep");
    WriteAll(source_ / "other" / "c.txt", "c");
    bool sent = false;
    testsupport::LogCapture log;
    // The sender's result is set on the peer's thread, and Receive joins that thread before it
    // returns, so the check below reads a finished value.
    const bool received = Receive(
        [&] { sent = WinsockDirectory::SendDirectory(pair.far, true, SourceFolder(), BelowGot(source_), "", ""); },
        true);
    EXPECT_TRUE(sent);
    EXPECT_TRUE(received);
    EXPECT_EQ(ReadAll(work_.Native("Got/top.bin")), std::string("top\0level", 9));
    EXPECT_EQ(ReadAll(work_.Native("Got/sub/inner.bin")), std::string(70000, 'x') + "end");
    EXPECT_EQ(ReadAll(work_.Native("Got/other/c.txt")), "c");
    EXPECT_TRUE(fs::is_directory(work_.Native("Got/sub/deeper"))) << "a folder one level down is announced";
    EXPECT_FALSE(fs::exists(work_.Native("Got/sub/deeper/unlisted.bin"))) << "its files are not";
    // The three folders are "sub", "other" and "sub\deeper"; the three files are "top.bin",
    // "inner.bin" and "c.txt".
    EXPECT_TRUE(log.HasMessage("Read Directory Size: 3"));
    EXPECT_TRUE(log.HasMessage("Read File Count: 3"));

    // Again: every file is already there, so the hash declines each.
    const auto stamp = fs::last_write_time(work_.Native("Got/sub/inner.bin"));
    EXPECT_TRUE(Receive(
        [&] { sent = WinsockDirectory::SendDirectory(pair.far, true, SourceFolder(), BelowGot(source_), "", ""); },
        true));
    EXPECT_TRUE(sent);
    EXPECT_EQ(fs::last_write_time(work_.Native("Got/sub/inner.bin")), stamp);
}

// A count frame, whether the receiver takes it, and how many folder names the script sends after
// it.
struct CountCase {
    std::string count;
    bool accepted;
    int folders;  // folders made when accepted
};

TEST_F(DirectoryTransfer, TheFolderCountIsTrimmedAndReadByItsLeadingDigits) {
    // Blanks around the number and letters after it are tolerated, but a text without a leading
    // digit ends the transfer. "-2" is a number, so it passes and simply asks for no folders.
    for (const CountCase& c : std::vector<CountCase>{
             {" 3 ", true, 3}, {"3abc", true, 3}, {"\t2\r\n", true, 2}, {"abc", false, 0}, {"", false, 0},
             {"-2", true, 0}}) {
        SCOPED_TRACE("count '" + c.count + "'");
        testsupport::LogCapture log;
        std::vector<std::string> frames{c.count};
        for (int i = 0; i < c.folders; ++i) frames.push_back("D\\f" + std::to_string(i));
        frames.push_back("0");
        // A refused count is sent alone. Folder names behind it would stay unread on the
        // connection and be taken for the next case's count.
        const bool received = Receive(Frames(c.accepted ? frames : std::vector<std::string>{c.count}), false);
        EXPECT_EQ(received, c.accepted);
        for (int i = 0; i < c.folders; ++i) EXPECT_TRUE(fs::is_directory(work_.Native("D/f" + std::to_string(i))));
        if (!c.accepted) {
            EXPECT_TRUE(HasMessageContaining(log, "|WinsockDirectory::RecvDirectory packet wasn't a number: "));
        } else {
            // A case with no folders that is still accepted can only be "-2", and the log shows
            // the number as it was read, not as zero.
            EXPECT_TRUE(log.HasMessage("Read Directory Size: " + std::to_string(c.folders == 0 ? -2 : c.folders)));
            EXPECT_TRUE(log.HasMessage("Read File Count: 0")) << "the transfer goes on to the files";
        }
        // The cases reuse the names f0, f1 and f2, so the folders are removed to make each case
        // prove that it made its own.
        fs::remove_all(work_.Native("D"));
    }
}

TEST_F(DirectoryTransfer, AFileCountThatIsNoNumberCountsAsNone) {
    // Stricter than the folder count: " 1" counts as no files here, while " 3 " is accepted as
    // three folders.
    for (const std::string count : {"x", " 1"}) {
        SCOPED_TRACE("file count '" + count + "'");
        testsupport::LogCapture log;
        EXPECT_TRUE(Receive(Frames({"0", count, "probe"}), true));
        EXPECT_TRUE(log.HasMessage("Read File Count: 0"));
        // The receiver stopped right after the count. Had it expected a file, it would have taken
        // this frame as the file's name.
        EXPECT_EQ(ReadPlainFrame(pair.near), "probe") << "no file conversation was started";
    }
}

TEST_F(DirectoryTransfer, AFolderThatAlreadyExistsIsNoFailure) {
    fs::create_directories(work_.Native("D/there"));
    WriteAll(work_.Native("D/there/kept.txt"), "kept");
    // The count and the name are valid, so finding the folder in place must let the transfer go on
    // to the file count, with the contents left alone.
    EXPECT_TRUE(Receive(Frames({"1", "D\\there", "0"}), false));
    EXPECT_EQ(ReadAll(work_.Native("D/there/kept.txt")), "kept");
}

TEST_F(DirectoryTransfer, FilesOfTheSameNameInTwoSubFoldersAreAnnouncedUnderOnePath) {
    WriteAll(source_ / "x" / "a.log", "from x");
    WriteAll(source_ / "y" / "a.log", "from y");
    bool sent = false;
    testsupport::LogCapture log;
    // MakeLogsPath leaves the sub-folder out, so x\a.log and y\a.log both become a.log under the
    // address given here.
    const bool received = Receive(
        [&] { sent = WinsockDirectory::SendDirectory(pair.far, true, SourceFolder(), MakeLogsPath, "10.0.0.7", ""); },
        true);
    EXPECT_TRUE(sent);
    EXPECT_TRUE(received);
    int announced = 0;
    // Only the end of each path is compared, since what comes before it depends on where the test
    // runs. The suffix has 27 characters, and the size check keeps the subtraction from wrapping
    // around on shorter messages.
    for (const std::string& message : log.Messages())
        if (message.size() >= 27 && message.compare(message.size() - 27, 27, "\\Viewer\\Logs\\10.0.0.7\\a.log") == 0 &&
            message.rfind("Receive Name: ", 0) == 0)
            ++announced;
    EXPECT_EQ(announced, 2);
    const std::string kept = ReadAll(work_.Native("Viewer/Logs/10.0.0.7/a.log"));
    // The folder listing has no fixed order, so either file may come last; what matters is that
    // one of them is there whole, not a mixture.
    EXPECT_TRUE(kept == "from x" || kept == "from y") << kept;
}

TEST_F(DirectoryTransfer, FolderNamesLeadingOutOfTheWorkingDirectoryAreRefusedBeforeAnythingIsMade) {
    const std::string rooted = "/tmp/velkora-refused-folder-" + std::to_string(getpid());
    // The names climb directly, start at the root, name a drive, and climb only after first going
    // down: "a\..\..\x" ends one level above the start.
    for (const std::string& name : {std::string("..\\..\\x"), rooted, std::string("C:\\x"), std::string("a\\..\\..\\x")}) {
        SCOPED_TRACE(name);
        // The log exists before the listings are taken.
        testsupport::LogCapture log;
        Log("Listing the folders around the working directory");
        // A folder left by the previous name would otherwise be part of the listings taken next.
        fs::remove_all(work_.Native("Fine"));
        const std::set<std::string> workBefore = Listing(work_.Path());
        const std::set<std::string> parentBefore = Listing(work_.Path().parent_path());
        // "Fine" comes first and is valid, so the refusal has to happen in the middle of the list;
        // the "0" would be the file count if the transfer went on.
        EXPECT_FALSE(Receive(Frames({"2", "Fine", name, "0"}), false));
        EXPECT_TRUE(HasMessageContaining(log, "Refused folder name from the server: '" + name + "'"));
        EXPECT_FALSE(fs::exists(rooted));
        std::set<std::string> workAfter = Listing(work_.Path());
        // The valid folder may have been made before the bad name was read, so it is taken out of
        // the comparison; erasing an absent path does nothing.
        workAfter.erase(work_.Native("Fine").string());
        EXPECT_EQ(workAfter, workBefore);
        std::set<std::string> parentAfter = Listing(work_.Path().parent_path());
        // This listing is recursive and includes the working directory, so "Fine" appears in it as
        // well.
        parentAfter.erase(work_.Native("Fine").string());
        EXPECT_EQ(parentAfter, parentBefore);
        // What was left of the transfer is drained by the next test's peer.
        ReadPlainFrame(pair.near);
    }
}

TEST_F(DirectoryTransfer, ConfinedToAFolderOnlyItsInsideIsMadeAndWritten) {
    fs::create_directories(work_.Native("Download"));
    const fs::path outside = fs::absolute("outside-" + std::to_string(getpid()));
    fs::create_directories(outside);
    // A name through this link lies inside "Download" as text but leads elsewhere on disk, so
    // comparing the text alone cannot refuse it.
    fs::create_directory_symlink(outside, work_.Native("Download/link"));

    testsupport::LogCapture log;
    // The allowed case comes first: the folder is made by its own frame, then a file is offered
    // inside it.
    EXPECT_TRUE(Receive([&] {
        WritePlainFrame(pair.far, "1");
        WritePlainFrame(pair.far, "Download\\new");
        WritePlainFrame(pair.far, "1");
        OfferPlainFile(pair.far, "Download\\new\\f.txt", "inside", true);
    }, true, "Download"));
    EXPECT_EQ(ReadAll(work_.Native("Download/new/f.txt")), "inside");

    // In turn: a different folder, the confining folder itself, a path through the link, and a
    // path that starts inside and climbs out.
    for (const std::string folder : {"Viewer\\x", "Download", "Download\\link\\x", "Download\\..\\Viewer"}) {
        SCOPED_TRACE("folder " + folder);
        EXPECT_FALSE(Receive(Frames({"1", folder, "0"}), true, "Download"));
        EXPECT_TRUE(HasMessageContaining(log, "Refused folder name from the server: '" + folder + "'"));
        // Removes the file count that follows the refused folder, so the next round starts with a
        // clean connection.
        ReadPlainFrame(pair.near);
    }
    // The last name is the link itself, not something behind it. Nothing is read off between these
    // rounds, so each relies on the refused file's conversation having been taken off the
    // connection in full.
    for (const std::string file : {"Viewer\\Viewer.ini", "Download\\link\\f.txt", "Download\\link"}) {
        SCOPED_TRACE("file " + file);
        EXPECT_FALSE(Receive([&] {
            WritePlainFrame(pair.far, "0");
            WritePlainFrame(pair.far, "1");
            OfferPlainFile(pair.far, file, "outside", true);
        }, true, "Download"));
    }
    EXPECT_FALSE(fs::exists(work_.Native("Viewer")));
    // Still empty, so neither a folder nor a file was made through the link.
    EXPECT_TRUE(fs::is_empty(outside));
    fs::remove_all(outside);
}

TEST_F(DirectoryTransfer, HugeCountsEndAtTheFirstMissingFrame) {
    // The largest 32-bit signed value is tried once as the folder count, with a single name behind
    // it, and once as the file count, with nothing behind it.
    for (const std::vector<std::string>& frames :
         {std::vector<std::string>{"2147483647", "A"}, std::vector<std::string>{"0", "2147483647"}}) {
        // Each round closes its far end, so the fixture's pair cannot be used here.
        LoopbackPair fresh;
        ASSERT_TRUE(fresh.Ready());
        // Everything is written before the close, so the receiver still reads these frames and
        // then meets the end of the stream.
        for (const std::string& frame : frames) WritePlainFrame(fresh.far, frame);
        fresh.CloseFar();
        // The watchdog ends the test should the receiver loop over absent frames.
        EXPECT_FALSE(WinsockDirectory::RecvDirectory(fresh.near, true, "Download\\", "Viewer\\"));
    }
}

}  // namespace
