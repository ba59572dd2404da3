// Path texts, existence tests, folder creation and folder deletion.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/support/ScratchFolder.h"
#include "foundation/process/Debugger.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/files/FileSystem.h"
#include "foundation/paths/Paths.h"

namespace {

using filestest::ScratchFolder;
namespace fs = std::filesystem;

struct PathCase {
    const char* input;
    const char* expected;
};

void ExpectTable(String (*function)(const String&), const std::vector<PathCase>& cases) {
    for (const PathCase& c : cases) EXPECT_EQ(function(c.input), c.expected) << "input: " << c.input;
}

// Each replacement is one pass over the text. Four backslashes are two pairs and leave two; three
// are one pair and a single one, and leave two as well.
TEST(NormalizePath, ReplacesDoubledBackslashesThenDotFoldersThenSlashes) {
    ExpectTable(NormalizePath, {
        {"a/b/c", "a\\b\\c"},
        {"a\\.\\b", "a\\b"},
        {"a\\\\b", "a\\b"},
        // Replacements do not overlap and are not searched again.
        {"a\\\\\\b", "a\\\\b"},
        {"a\\\\\\\\b", "a\\\\b"},
        // Doubled backslashes go first, so a dot folder between them is caught.
        {"a\\\\.\\b", "a\\b"},
        // Slashes go last: their doubles and dot folders stay.
        {"a//b", "a\\\\b"},
        {"a/./b", "a\\.\\b"},
        {"", ""},
        {"file.txt", "file.txt"},
    });
}

TEST(GetFileNamePart, KeepsTheLastBackslashAndIgnoresSlashes) {
    ExpectTable(GetFileNamePart, {
        {"a\\b\\c.txt", "\\c.txt"},
        {"a/b/c.txt", "a/b/c.txt"},
        {"c.txt", "c.txt"},
        {"a\\b\\", "\\"},
        // The part is normalised: its slashes become backslashes.
        {"a\\b/c.txt", "\\b\\c.txt"},
    });
}

TEST(GetFileName, IsTheTextAfterTheLastBackslashUnnormalised) {
    ExpectTable(GetFileName, {
        {"a\\b\\c.txt", "c.txt"},
        {"c.txt", "c.txt"},
        {"a\\b\\", ""},
        {"a\\b/c.txt", "b/c.txt"},
    });
}

// The last dot counts wherever it stands, so the result may hold a separator and is no plain
// suffix: "a.b/file" gives ".b\file". Without a dot it is empty.
TEST(GetFileExtension, RunsFromTheLastDotEvenInsideAFolderName) {
    ExpectTable(GetFileExtension, {
        {"a\\b\\c.txt", ".txt"},
        {"archive.tar.gz", ".gz"},
        {"a.b\\file", ".b\\file"},
        {"a.b/file", ".b\\file"},
        {"noextension", ""},
        {"dir\\.hidden", ".hidden"},
        {"trailing.", "."},
    });
}

// A path without a separator comes back whole rather than empty, so the result is not always a
// folder.
TEST(GetDirectoryOfPath, CutsAtTheLastSeparatorOfEitherKind) {
    ExpectTable(GetDirectoryOfPath, {
        {"C:\\dir\\file.txt", "C:\\dir"},
        {"C:/dir/file.txt", "C:\\dir"},
        {"file.txt", "file.txt"},
        // The working directory's own separators followed by the system's.
        {"/work/run\\Viewer\\Scans\\1.bmp", "\\work\\run\\Viewer\\Scans"},
        {"a\\b/c.txt", "a\\b"},
        {"a/b\\c.txt", "a\\b"},
    });
}

TEST(MakeLogsPath, PutsTheFileNamePartBelowTheLogsFolder) {
    struct Case {
        const char* path;
        const char* logsFolder;
        const char* expected;
    };
    // The results are as if the logs folder, a backslash and the name part were joined and then
    // normalised. For "Sub" the join has two backslashes before y.txt, which become one; for
    // "Sub\" it has three, which become two. A name part equal to the folder is not added again.
    const Case cases[] = {
        {"C:\\x\\y.txt", "Sub", "Viewer\\Logs\\Sub\\y.txt"},
        // Without a backslash the whole path is the name part, normalised.
        {"C:/x/y.txt", "Sub", "Viewer\\Logs\\Sub\\C:\\x\\y.txt"},
        // Three backslashes in a row only lose one.
        {"C:\\x\\y.txt", "Sub\\", "Viewer\\Logs\\Sub\\\\y.txt"},
        {"C:\\x\\y.txt", "", "Viewer\\Logs\\\\y.txt"},
        // The folder itself rather than a file in it.
        {"Sub", "Sub", "Viewer\\Logs\\Sub"},
        {"C:\\x\\Sub", "\\Sub", "Viewer\\Logs\\Sub"},
    };
    for (const Case& c : cases) {
        // Two different third arguments have to give the same path: the result must not depend on
        // it.
        EXPECT_EQ(MakeLogsPath(c.path, c.logsFolder, "unused"), c.expected) << c.path;
        EXPECT_EQ(MakeLogsPath(c.path, c.logsFolder, "other"), c.expected) << c.path;
    }
}

TEST(MakeUserFolderPath, PutsTheFileNamePartBelowTheUserFolder) {
    struct Case {
        const char* path;
        const char* userFolder;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\x\\y.txt", "Alice", "Viewer\\Vumo\\Alice\\y.txt"},
        {"y.txt", "Alice", "Viewer\\Vumo\\Alice\\y.txt"},
        {"C:\\x\\y.txt", "Alice\\SaveFiles", "Viewer\\Vumo\\Alice\\SaveFiles\\y.txt"},
        {"C:\\x\\y.txt", "", "Viewer\\Vumo\\\\y.txt"},
    };
    for (const Case& c : cases) {
        // Here the second argument must not matter and the folder comes third, unlike in
        // MakeLogsPath.
        EXPECT_EQ(MakeUserFolderPath(c.path, "unused", c.userFolder), c.expected) << c.path;
        EXPECT_EQ(MakeUserFolderPath(c.path, "other", c.userFolder), c.expected) << c.path;
    }
}

TEST(FileExists, IsTrueOnlyForFilesThatCanBeOpened) {
    ScratchFolder scratch("exists");
    scratch.Write("file.txt", "");
    scratch.Folder("folder");
    // The pipe has to be there for certain, since the last check would also hold for a name that
    // does not exist.
    ASSERT_EQ(mkfifo(scratch.Native("pipe").c_str(), 0600), 0);

    EXPECT_TRUE(FileExists(scratch.Text("file.txt")));
    EXPECT_FALSE(FileExists(scratch.Text("missing.txt")));
    EXPECT_FALSE(FileExists(scratch.Text("folder")));
    EXPECT_FALSE(FileExists(""));
    // Opening a pipe would wait for a writer: it is no file here.
    EXPECT_FALSE(FileExists(scratch.Text("pipe")));
}

TEST(MakeDirectoryPath, CreatesEveryFolderUpToTheLastSeparator) {
    ScratchFolder scratch("mkdir");
    MakeDirectoryPath(scratch.Text("a\\b\\c\\file.txt"));
    EXPECT_TRUE(fs::is_directory(scratch.Native("a/b/c")));
    EXPECT_FALSE(fs::exists(scratch.Native("a/b/c/file.txt")));

    MakeDirectoryPath(scratch.Text("d\\e\\"));
    EXPECT_TRUE(fs::is_directory(scratch.Native("d/e")));

    // An absolute path on the working directory mixes both separators.
    MakeDirectoryPath(WorkingDirectory + "\\" + scratch.Text("f\\g\\name"));
    EXPECT_TRUE(fs::is_directory(scratch.Native("f/g")));
    EXPECT_FALSE(fs::exists(scratch.Native("f/g/name")));
}

// The threads race for the three shared folders, and each has one of its own below them. A folder
// that another thread makes first must not stop the rest of the path from being made.
TEST(MakeDirectoryPath, ManyThreadsCreatingOneTreeAllSucceed) {
    ScratchFolder scratch("mkdir-threads");
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&scratch, i] {
            MakeDirectoryPath(scratch.Text("shared\\deep\\tree\\t" + std::to_string(i) + "\\f"));
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(fs::is_directory(scratch.Native("shared/deep/tree/t" + std::to_string(i))));
}

// The scans folder is named "Viewer\Scans" by some callers and
// "Viewer\scans" by others: on this file system both must reach one folder.
TEST(CaseOfFolderNames, EitherSpellingReachesTheOneExistingFolder) {
    ScratchFolder scratch("case");
    scratch.Write("Viewer/Scans/1/0001.bmp", "slice");

    EXPECT_TRUE(FileExists(scratch.Text("Viewer\\scans\\1\\0001.bmp")));
    EXPECT_TRUE(FileExists(scratch.Text("VIEWER\\SCANS\\1\\0001.bmp")));
    EXPECT_EQ(GetFileSize(scratch.Text("Viewer\\scans\\1\\0001.bmp")), 5);

    // Writing through the other spelling lands in the existing folder.
    MakeDirectoryPath(scratch.Text("Viewer\\scans\\2\\Dynamic\\overlay.png"));
    File file;
    const char bytes[] = "png";
    ASSERT_EQ(file.Put(bytes, 3), BufferSuccess);
    ASSERT_EQ(file.Save(scratch.Text("Viewer\\scans\\2\\Dynamic\\overlay.png")), BufferSuccess);
    EXPECT_TRUE(fs::is_regular_file(scratch.Native("Viewer/Scans/2/Dynamic/overlay.png")));
    EXPECT_FALSE(fs::exists(scratch.Native("Viewer/scans")));

    // A name that exists as spelled is taken as spelled.
    scratch.Write("Viewer/scans.txt", "");
    EXPECT_TRUE(FileExists(scratch.Text("Viewer\\scans.txt")));
}

TEST(CaseOfFolderNames, OfSeveralOtherSpellingsTheByteWiseFirstIsTaken) {
    // Neither folder is spelled "scans", so one has to be chosen. "SCANS" sorts before "Scans"
    // because capital C has a lower byte value than small c. The search does not go back to the
    // other folder when the file is not in the first, so the title-case file is not found.
    ScratchFolder scratch("case-several");
    scratch.Write("Viewer/Scans/1/in-title-case.bmp");
    scratch.Write("Viewer/SCANS/1/in-upper-case.bmp");
    EXPECT_TRUE(FileExists(scratch.Text("Viewer\\scans\\1\\in-upper-case.bmp")));
    EXPECT_FALSE(FileExists(scratch.Text("Viewer\\scans\\1\\in-title-case.bmp")));
}

// The log is opened because cases read its last line. The query set by a case is taken out
// afterwards, or later cases would still see a debugger.
class DeleteFolderTest : public ::testing::Test {
protected:
    void SetUp() override { filestest::OpenTestLog(); }
    void TearDown() override { SetDebuggerQuery(nullptr); }
};

TEST_F(DeleteFolderTest, DeletesTheTreeAfterDroppingTrailingBackslashes) {
    ScratchFolder scratch("delete");
    scratch.Write("tree/a.txt");
    scratch.Write("tree/sub/b.txt");
    scratch.Write("keep.txt");

    EXPECT_EQ(DeleteFolder((scratch.Text("tree") + "\\\\").c_str()), 0);
    EXPECT_FALSE(fs::exists(scratch.Native("tree")));
    EXPECT_TRUE(fs::exists(scratch.Native("keep.txt")));
    // The log shows the path as it was passed, with its two trailing backslashes, although the
    // folder deleted is the one without them.
    EXPECT_TRUE(filestest::IsLogLine(filestest::LastLogLine(), "Removing '" + scratch.Text("tree") + "\\\\'"));
}

TEST_F(DeleteFolderTest, AMissingFolderIsAFailure) {
    ScratchFolder scratch("delete-missing");
    EXPECT_EQ(DeleteFolder(scratch.Text("missing").c_str()), DeleteFolderFailed);
}

TEST_F(DeleteFolderTest, DeletesNothingWhileADebuggerIsAttached) {
    ScratchFolder scratch("delete-debugger");
    scratch.Write("tree/a.txt");
    SetDebuggerQuery([] { return true; });
    // The result is 0 although the tree is still there, so 0 alone does not prove that a folder is
    // gone.
    EXPECT_EQ(DeleteFolder(scratch.Text("tree").c_str()), 0);
    EXPECT_TRUE(fs::exists(scratch.Native("tree/a.txt")));
}

TEST_F(DeleteFolderTest, MoreThan519CharactersAreRefusedAtTheLimitNot) {
    ScratchFolder scratch("delete-long");
    // Folders whose relative path is exactly 520 characters, and 519.
    auto longPath = [&](std::size_t length, char fill) {
        std::string relative;
        const std::size_t prefix = scratch.Text().size() + 1;
        // Adds names of up to 100 characters, as file systems limit the length of a single name,
        // until the total is reached. With a prefix of 20 and a length of 520 there are 500 to
        // fill: one name of 100, three of 100 with a slash before each, which makes 403, then a
        // slash and 96.
        while (prefix + relative.size() < length) {
            const std::size_t left = length - prefix - relative.size();
            if (!relative.empty()) relative += '/';
            relative += std::string(std::min<std::size_t>(100, left - (relative.empty() ? 0 : 1)), fill);
        }
        scratch.Write(relative + "/inside.txt");
        String text = scratch.Text(relative);
        for (char& c : text)
            if (c == '/') c = '\\';
        return std::make_pair(text, relative);
    };
    const auto [tooLong, tooLongNative] = longPath(520, 'a');
    ASSERT_EQ(tooLong.size(), 520u);
    // The two backslashes make 522 characters here and 521 in the case below, which still
    // succeeds: the limit is applied to the path after trimming.
    EXPECT_EQ(DeleteFolder((tooLong + "\\\\").c_str()), DeleteFolderTooLong);
    EXPECT_TRUE(fs::exists(scratch.Native(tooLongNative + "/inside.txt")));

    const auto [atLimit, atLimitNative] = longPath(519, 'b');
    ASSERT_EQ(atLimit.size(), 519u);
    EXPECT_EQ(DeleteFolder((atLimit + "\\\\").c_str()), 0);
    EXPECT_FALSE(fs::exists(scratch.Native(atLimitNative)));
}

// Runs the refusal cases in a child process. Where the test may change the
// root (as root), the child's root is a scratch folder: a refusal that broke
// could only ever delete that folder. The child's working directory lies
// two levels below its root. Exit code 0: every case refused, nothing gone.
int RunRefusalsInChild(const ScratchFolder& jail, bool changeRoot) {
    const pid_t child = fork();
    if (child == 0) {
        // The path is made absolute before the child changes its root or folder, since a relative
        // one would then point elsewhere.
        const fs::path jailPath = fs::absolute(jail.Native());
        if (changeRoot) {
            // chroot leaves the working directory where it was, so chdir has to follow.
            if (chroot(jailPath.c_str()) != 0 || chdir("/outer/work") != 0) _exit(100);
        } else if (chdir((jailPath / "outer/work").c_str()) != 0) {
            _exit(100);
        }
        GetWorkingDirectory();
        // The log's folders are made again from the child's new working directory, so that the
        // refusals can be logged and read back.
        MakeDirectoryPath(LogGetCurrentPath());
        std::vector<String> refused = {"", "\\", "\\\\", ".", "..", "..\\", "Viewer\\..",
                                       WorkingDirectory, WorkingDirectory + "\\"};
        if (changeRoot) {
            refused.push_back("/");
            refused.push_back("\\outer");
        }
        // The exit code tells what failed: 1 to 11 is the case that was not refused, 51 to 61 the
        // case whose log line is wrong, 98 the null path, 99 a sentinel gone, 100 the set-up.
        int index = 1;
        for (const String& path : refused) {
            if (DeleteFolder(path.c_str()) != DeleteFolderRefused) _exit(index);
            const std::string message = filestest::LogMessage(filestest::LastLogLine());
            // The prefix test comes first, so back() is never called on an empty message.
            if (message.rfind("Refusing to remove '", 0) != 0 || message.back() != '\'') _exit(50 + index);
            ++index;
        }
        if (DeleteFolder(nullptr) != DeleteFolderRefused) _exit(98);
        const bool intact = fs::exists("sentinel.txt") && fs::exists("../outer-sentinel.txt");
        // _exit skips the exit handlers and stream buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        _exit(intact ? 0 : 99);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and gives -1, which also fails the test.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DeleteFolderTest, RefusesTheRootTheWorkingDirectoryAndItsParents) {
    ScratchFolder jail("delete-refusals");
    jail.Write("outer/outer-sentinel.txt");
    jail.Write("outer/work/sentinel.txt");
    jail.Folder("outer/work/Viewer");
    const bool changeRoot = geteuid() == 0;
    EXPECT_EQ(RunRefusalsInChild(jail, changeRoot), 0);
    // The skip comes after the check, so the cases that need no new root have run and counted by
    // then.
    if (!changeRoot) GTEST_SKIP() << "the file-system root is only tried where the test can change it";
}

}  // namespace
