// The File buffer, its status codes with their log lines, and the whole-file
// helpers.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "foundation/support/ScratchFolder.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/Paths.h"

namespace {

using filestest::IsLogLine;
using filestest::LastLogLine;
using filestest::ScratchFolder;
namespace fs = std::filesystem;

// Whether the line is "* <line>|<operation> <status>", an error line of Put
// and GetInt, with a source line number that does not start with 0.
bool IsErrorLine(const std::string& line, const std::string& operation, const std::string& status) {
    const std::string message = filestest::LogMessage(line);
    const std::string ending = "|" + operation + " " + status;
    // Requires at least one character between "* " and the ending. This keeps the subtraction
    // below from wrapping and gives number[0] a character to look at.
    if (message.rfind("* ", 0) != 0 || message.size() <= 2 + ending.size()) return false;
    // For "* 123|File::Get BufferNoData" the message has 28 characters and the ending 23, so 28 -
    // 2 - 23 = 3 characters from position 2 on are the number, "123".
    const std::string number = message.substr(2, message.size() - 2 - ending.size());
    return message.compare(message.size() - ending.size(), ending.size(), ending) == 0 && number[0] != '0' &&
           number.find_first_not_of("0123456789") == std::string::npos;
}

class FileTest : public ::testing::Test {
protected:
    // The tests read the status lines back with LastLogLine, so a log has to be open first.
    void SetUp() override { filestest::OpenTestLog(); }
    ScratchFolder scratch{"file"};
};

TEST_F(FileTest, PutAppendsLittleEndianIntegersThatGetIntReadsBack) {
    File file;
    const std::int32_t one = 1, two = 2;
    ASSERT_EQ(file.Put(&one, 4), BufferSuccess);
    ASSERT_EQ(file.Put(&two, 4), BufferSuccess);
    EXPECT_EQ(file.GetSize(), 8u);
    ASSERT_EQ(file.Save(scratch.Text("ints.bin")), BufferSuccess);
    EXPECT_EQ(ReadFileBytes(scratch.Text("ints.bin")),
              (std::vector<std::uint8_t>{1, 0, 0, 0, 2, 0, 0, 0}));

    File loaded;
    ASSERT_EQ(loaded.Load(scratch.Text("ints.bin")), BufferSuccess);
    EXPECT_EQ(loaded.GetSize(), 8u);
    std::int32_t value = 0;
    ASSERT_EQ(loaded.GetInt(value), BufferSuccess);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(loaded.GetInt(value), BufferSuccess);
    EXPECT_EQ(value, 2);

    // A marker value: a failed GetInt must leave its argument alone.
    value = 77;
    EXPECT_EQ(loaded.GetInt(value), BufferEndOfBuffer);
    EXPECT_EQ(value, 77);
    // The log line says File::Get although the call is GetInt.
    EXPECT_TRUE(IsErrorLine(LastLogLine(), "File::Get", "BufferEndOfBuffer")) << LastLogLine();
}

TEST_F(FileTest, GetIntWithFewerThanFourBytesLeftMovesNothing) {
    File file;
    // One whole integer and two bytes over, so the second read finds something left but not
    // enough.
    const std::uint8_t bytes[] = {9, 0, 0, 0, 5, 6};
    ASSERT_EQ(file.Put(bytes, sizeof bytes), BufferSuccess);
    ASSERT_EQ(file.Save(scratch.Text("six.bin")), BufferSuccess);
    // Put left the position at the end of the contents; Load starts again at the front.
    ASSERT_EQ(file.Load(scratch.Text("six.bin")), BufferSuccess);
    std::int32_t value = 0;
    ASSERT_EQ(file.GetInt(value), BufferSuccess);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(file.GetInt(value), BufferEndOfBuffer);
    // Asked twice, since a failed read must leave the position where it was and fail the same way
    // again.
    EXPECT_EQ(file.GetInt(value), BufferEndOfBuffer);
    EXPECT_EQ(value, 9);
}

TEST_F(FileTest, GetIntOnAnEmptyBufferIsNoData) {
    File file;
    std::int32_t value = 0;
    // A buffer that holds nothing answers BufferNoData; BufferEndOfBuffer is for contents that
    // have been read to their end.
    EXPECT_EQ(file.GetInt(value), BufferNoData);
    EXPECT_TRUE(IsErrorLine(LastLogLine(), "File::Get", "BufferNoData")) << LastLogLine();
}

TEST_F(FileTest, PutInsideTheContentsOverwritesWithoutGrowing) {
    const std::int32_t values[] = {1, 2};
    File file;
    ASSERT_EQ(file.Put(values, sizeof values), BufferSuccess);
    ASSERT_EQ(file.Save(scratch.Text("two.bin")), BufferSuccess);

    ASSERT_EQ(file.Load(scratch.Text("two.bin")), BufferSuccess);
    const std::int32_t seven = 7;
    // Put and GetInt share one position. After Load it is 0, so the 7 replaces bytes 0 to 3 and
    // the next GetInt reads bytes 4 to 7, the old 2.
    ASSERT_EQ(file.Put(&seven, 4), BufferSuccess);
    EXPECT_EQ(file.GetSize(), 8u);
    std::int32_t value = 0;
    ASSERT_EQ(file.GetInt(value), BufferSuccess);
    EXPECT_EQ(value, 2);

    // Straddling the end: overwrites the last byte and grows by the rest.
    File straddle;
    ASSERT_EQ(straddle.Load(scratch.Text("two.bin")), BufferSuccess);
    const std::uint8_t head[] = {0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 0x10};
    ASSERT_EQ(straddle.Put(head, 7), BufferSuccess);
    const std::uint8_t tail[] = {0x11, 0x12, 0x13};
    // Seven of the eight loaded bytes are replaced by now, so the position is 7. These three go to
    // 7, 8 and 9: one overwrites, two extend the contents to ten.
    ASSERT_EQ(straddle.Put(tail, 3), BufferSuccess);
    EXPECT_EQ(straddle.GetSize(), 10u);
    ASSERT_EQ(straddle.Save(scratch.Text("straddle.bin")), BufferSuccess);
    EXPECT_EQ(ReadFileBytes(scratch.Text("straddle.bin")),
              (std::vector<std::uint8_t>{0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 0x10, 0x11, 0x12, 0x13}));
}

TEST_F(FileTest, ClearStartsOverFromTheFront) {
    File file;
    const std::int32_t values[] = {1, 2, 3};
    ASSERT_EQ(file.Put(values, sizeof values), BufferSuccess);
    // The position must go back along with the size. Had it stayed at 12, the next Put would not
    // begin the file.
    file.Clear();
    EXPECT_EQ(file.GetSize(), 0u);
    ASSERT_EQ(file.Put(&values[2], 4), BufferSuccess);
    ASSERT_EQ(file.Save(scratch.Text("cleared.bin")), BufferSuccess);
    EXPECT_EQ(ReadFileBytes(scratch.Text("cleared.bin")), (std::vector<std::uint8_t>{3, 0, 0, 0}));
}

// The size asked for is 2^64 - 3. Added to the position 4 in 64 bits it wraps round to 1, which
// would look like a small request that fits.
TEST_F(FileTest, APutThatCannotFitIsOutOfMemoryAndChangesNothing) {
    File file;
    const std::int32_t one = 1;
    ASSERT_EQ(file.Put(&one, 4), BufferSuccess);
    // Far more than any buffer can hold; the source is never read.
    EXPECT_EQ(file.Put(&one, std::numeric_limits<std::uint64_t>::max() - 2), BufferOutOfMemory);
    EXPECT_TRUE(IsErrorLine(LastLogLine(), "File::Put", "BufferOutOfMemory")) << LastLogLine();
    EXPECT_EQ(file.GetSize(), 4u);
    // The failed Put must leave the position usable too: the next four bytes follow the first
    // four.
    EXPECT_EQ(file.Put(&one, 4), BufferSuccess);
    EXPECT_EQ(file.GetSize(), 8u);
}

TEST_F(FileTest, LoadOfAMissingOrEmptyFileIsNoDataAndLeavesTheBufferEmpty) {
    scratch.Write("empty.bin", "");
    for (const char* name : {"missing.bin", "empty.bin"}) {
        File file;
        const std::int32_t one = 1;
        // Filled beforehand, so that the size 0 below shows that Load dropped the old contents.
        ASSERT_EQ(file.Put(&one, 4), BufferSuccess);
        EXPECT_EQ(file.Load(scratch.Text(name)), BufferNoData) << name;
        EXPECT_EQ(file.GetSize(), 0u) << name;
        // Load logs the bare status, without the "* <line>|" frame of Put and GetInt.
        EXPECT_TRUE(IsLogLine(LastLogLine(), "BufferNoData")) << LastLogLine();
    }
}

// A file that exists but may not be read. Root reads every file, so the
// child that tries drops to an unprivileged user first; it logs into a
// folder that user may write.
TEST_F(FileTest, LoadOfAFileThatCannotBeOpenedIsFileOpenFailed) {
    scratch.Write("locked/secret.bin", "secret");
    fs::permissions(scratch.Native("locked/secret.bin"), fs::perms::none);
    fs::permissions(scratch.Native(), fs::perms::all);
    // Absolute, because the child changes its directory before it loads the file.
    const String secret = WorkingDirectory + "\\" + scratch.Text("locked\\secret.bin");

    const pid_t child = fork();
    if (child == 0) {
        // The child leaves through _exit, so it runs none of the exit handlers it shares with the
        // test program. The code tells the parent what went wrong: 100 the directory, 101 the
        // change of user, 102 the log line, 103 a buffer that is not empty.
        if (chdir(scratch.Native().c_str()) != 0) _exit(100);
        // The group goes first; once the user is unprivileged, it may no longer be changed.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(101);
        // The log path is relative, so after chdir it names a folder inside scratch that has to be
        // made first.
        MakeDirectoryPath(LogGetCurrentPath());
        File file;
        const FileStatus status = file.Load(secret);
        if (status != BufferFileOpenFailed) _exit(status);
        if (!IsLogLine(LastLogLine(), "BufferFileOpenFailed")) _exit(102);
        _exit(file.GetSize() == 0 ? 0 : 103);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WEXITSTATUS means something only for a child that ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The 64-bit size of a sparse file far larger than memory: the buffer cannot
// be had. Where the system promises every allocation (overcommit mode 1),
// trying would fill memory instead, so the case is not run there.
TEST_F(FileTest, LoadOfAFileLargerThanMemoryIsOutOfMemory) {
    std::ifstream mode("/proc/sys/vm/overcommit_memory");
    // Stays 1 if the file cannot be opened, so the test is skipped where the mode is unknown.
    int overcommit = 1;
    mode >> overcommit;
    if (overcommit == 1) GTEST_SKIP() << "allocations never fail with overcommit mode 1";
    // 2^42 bytes are 4 TiB.
    scratch.Sparse("huge.bin", std::uintmax_t(1) << 42);
    File file;
    EXPECT_EQ(file.Load(scratch.Text("huge.bin")), BufferOutOfMemory);
    EXPECT_TRUE(IsLogLine(LastLogLine(), "BufferOutOfMemory")) << LastLogLine();
    EXPECT_EQ(file.GetSize(), 0u);
    // ReadFileBytes has no status to return; the same failure shows as an empty result.
    EXPECT_TRUE(ReadFileBytes(scratch.Text("huge.bin")).empty());
}

TEST_F(FileTest, SaveIntoAMissingFolderIsFileOpenFailed) {
    File file;
    const std::int32_t one = 1;
    ASSERT_EQ(file.Put(&one, 4), BufferSuccess);
    // Save does not create the folders on the way.
    EXPECT_EQ(file.Save(scratch.Text("no\\such\\folder\\f.bin")), BufferFileOpenFailed);
}

TEST_F(FileTest, SaveTruncatesAnExistingFile) {
    scratch.Write("long.bin", "a long old content");
    File file;
    ASSERT_EQ(file.Put("new", 3), BufferSuccess);
    ASSERT_EQ(file.Save(scratch.Text("long.bin")), BufferSuccess);
    // The old content has 18 bytes; writing over it without truncating would leave the size at 18.
    EXPECT_EQ(GetFileSize(scratch.Text("long.bin")), 3);
}

TEST_F(FileTest, GetFileSizeIsSixtyFourBitAndZeroForWhatIsNoFile) {
    scratch.Write("three.bin", "abc");
    scratch.Folder("folder");
    const std::uintmax_t fiveGiB = std::uintmax_t(5) << 30;
    scratch.Sparse("big.bin", fiveGiB);

    EXPECT_EQ(GetFileSize(scratch.Text("three.bin")), 3);
    // Cut to 32 bits, 5 GiB would read as 1 GiB.
    EXPECT_EQ(GetFileSize(scratch.Text("big.bin")), std::int64_t(fiveGiB));
    EXPECT_EQ(GetFileSize(scratch.Text("missing.bin")), 0);
    EXPECT_EQ(GetFileSize(scratch.Text("folder")), 0);
}

TEST_F(FileTest, ReadFileBytesGivesTheWholeFileOrNothing) {
    // The length is given because the text has a NUL at index 1, where the constructor without a
    // length would stop.
    const std::string content("a\0b\r\n\xff", 6);
    scratch.Write("bytes.bin", content);
    scratch.Write("empty.bin", "");
    EXPECT_EQ(ReadFileBytes(scratch.Text("bytes.bin")),
              std::vector<std::uint8_t>(content.begin(), content.end()));
    EXPECT_TRUE(ReadFileBytes(scratch.Text("empty.bin")).empty());
    EXPECT_TRUE(ReadFileBytes(scratch.Text("missing.bin")).empty());
}

TEST_F(FileTest, ReadTextFileGivesTheTextWithItsLineEndsOrNothing) {
    scratch.Write("list.txt", "1 2 3\r\n4 5 6\n");
    scratch.Write("empty.txt", "");
    // On Linux a folder can be opened for reading and fails only when it is read, so it is a case
    // apart from the missing file.
    fs::create_directories(scratch.Native("folder.txt"));
    EXPECT_EQ(ReadTextFile(scratch.Text("list.txt")), "1 2 3\r\n4 5 6\n");
    EXPECT_EQ(ReadTextFile(scratch.Text("empty.txt")), "");
    EXPECT_EQ(ReadTextFile(scratch.Text("missing.txt")), "");
    EXPECT_EQ(ReadTextFile(scratch.Text("folder.txt")), "") << "a folder is no text";
}

TEST_F(FileTest, GetWorkingDirectoryStoresTheCurrentDirectory) {
    // A wrong value beforehand, so that only the call itself can make the check on the global
    // pass.
    WorkingDirectory = "stale";
    const String current = GetWorkingDirectory();
    EXPECT_EQ(current, fs::current_path().string());
    EXPECT_EQ(WorkingDirectory, current);
    EXPECT_NE(current.back(), '/');
    // Every data path is the working directory followed by a backslash path.
    scratch.Write("data.bin", "12345");
    EXPECT_EQ(GetFileSize(WorkingDirectory + "\\" + scratch.Text("data.bin")), 5);
}

}  // namespace
