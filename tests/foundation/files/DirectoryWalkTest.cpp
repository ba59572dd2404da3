// DirectoryTree, ForEachFileInFolder and FileList over fixture trees.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/support/ScratchFolder.h"
#include "foundation/files/DirectoryTree.h"
#include "foundation/files/File.h"
#include "foundation/files/FileList.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"

namespace {

using filestest::ScratchFolder;
namespace fs = std::filesystem;

// Keeps the order of the entries and drops their sizes, so a test can check positions as well as
// membership on the result.
std::vector<String> Paths(const std::vector<FileListEntry>& entries) {
    std::vector<String> paths;
    for (const FileListEntry& entry : entries) paths.push_back(entry.path);
    return paths;
}

class DirectoryTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expectations below count on exactly these names: four visible files at the top,
        // three under sub and one in Sub2, six of the eight ending in .bmp. A name added here
        // changes the totals in the recursive tests.
        for (const char* name : {"b.bmp", "a.bmp", "B.bmp", "x.txt", ".c.bmp", "sub/d.bmp",
                                 "sub/deeper/e.bmp", "Sub2/f.bmp", ".hidden/g.bmp", "sub/notes.txt"})
            scratch.Write(name);
        // A folder without files needs its own call, since Write makes folders only on the way to
        // a file.
        scratch.Folder("empty");
    }
    String Under(const std::string& relative) const { return scratch.Text(relative); }
    ScratchFolder scratch{"tree"};
};

TEST_F(DirectoryTreeTest, ListsMatchingVisibleFilesSortedByteWise) {
    DirectoryTree tree;
    // Without recursion the sub-folders are neither entered nor kept as children, so GetAllFiles
    // has nothing to add to the node's own files.
    tree.Scan(scratch.Text(), false, ".bmp");
    EXPECT_EQ(tree.path, scratch.Text());
    EXPECT_FALSE(tree.recursive);
    // Upper case sorts before lower case; the hidden .c.bmp is left out.
    EXPECT_EQ(tree.files, (std::vector<String>{Under("B.bmp"), Under("a.bmp"), Under("b.bmp")}));
    EXPECT_TRUE(tree.children.empty());
    EXPECT_EQ(tree.GetAllFiles(), tree.files);
}

TEST_F(DirectoryTreeTest, TheFilterIsAByteExactSubstringAndEmptyTakesAll) {
    DirectoryTree tree;
    // Every picture ends in ".bmp", so a filter that ignored case would find three files here.
    tree.Scan(scratch.Text(), false, ".BMP");
    EXPECT_TRUE(tree.files.empty());

    // The empty filter lets x.txt in but still not .c.bmp: leaving out hidden files does not
    // depend on the filter.
    tree.Scan(scratch.Text(), false, "");
    EXPECT_EQ(tree.files,
              (std::vector<String>{Under("B.bmp"), Under("a.bmp"), Under("b.bmp"), Under("x.txt")}));
}

TEST_F(DirectoryTreeTest, RecursionBuildsSortedChildrenAndCollectsDepthFirst) {
    DirectoryTree tree;
    tree.Scan(scratch.Text(), true, ".bmp");
    // The three are Sub2, empty and sub. The folder empty is kept though nothing in it matches,
    // and .hidden gets no node at all.
    ASSERT_EQ(tree.children.size(), 3u);
    EXPECT_EQ(tree.children[0].path, Under("Sub2"));
    EXPECT_EQ(tree.children[1].path, Under("empty"));
    EXPECT_EQ(tree.children[2].path, Under("sub"));
    EXPECT_TRUE(tree.children[2].recursive);
    ASSERT_EQ(tree.children[2].children.size(), 1u);
    EXPECT_EQ(tree.children[2].children[0].path, Under("sub\\deeper"));

    // A node gives its own files first, then each child in order, and the child does the same. So
    // Sub2\f.bmp precedes sub\d.bmp, and sub\d.bmp precedes the file in sub\deeper.
    EXPECT_EQ(tree.GetAllFiles(),
              (std::vector<String>{Under("B.bmp"), Under("a.bmp"), Under("b.bmp"), Under("Sub2\\f.bmp"),
                                   Under("sub\\d.bmp"), Under("sub\\deeper\\e.bmp")}));
}

TEST_F(DirectoryTreeTest, ScanningAgainReplacesTheNode) {
    DirectoryTree tree;
    tree.Scan(scratch.Text(), true, ".bmp");
    // The first scan left three files and three children in the node. With another folder, filter
    // and depth, anything left over from it would show below.
    tree.Scan(scratch.Text("sub"), false, ".txt");
    EXPECT_EQ(tree.path, Under("sub"));
    EXPECT_TRUE(tree.children.empty());
    EXPECT_EQ(tree.GetAllFiles(), (std::vector<String>{Under("sub\\notes.txt")}));
}

TEST_F(DirectoryTreeTest, AFolderThatCannotBeListedGivesNothing) {
    DirectoryTree tree;
    // Recursive and without a filter, so the result is empty because of the folder and not because
    // something was filtered out.
    tree.Scan(scratch.Text("missing"), true, "");
    EXPECT_TRUE(tree.GetAllFiles().empty());
    EXPECT_TRUE(tree.children.empty());
}

TEST_F(DirectoryTreeTest, ForEachFileInFolderReportsVisibleFilesAndWalksSubFoldersInPlace) {
    std::vector<String> reported;
    // The folder is passed with its closing backslash here, while DirectoryTree::Scan gets it
    // without one.
    ForEachFileInFolder(scratch.Text() + "\\", false, [&](String path) { reported.push_back(path); });
    // Compared as sets, because the order within a folder is not part of what is checked.
    EXPECT_EQ(std::set<String>(reported.begin(), reported.end()),
              (std::set<String>{Under("B.bmp"), Under("a.bmp"), Under("b.bmp"), Under("x.txt")}));

    // The callback only appends, so the four paths of the first walk have to go first.
    reported.clear();
    ForEachFileInFolder(scratch.Text() + "\\", true, [&](String path) { reported.push_back(path); });
    EXPECT_EQ(std::set<String>(reported.begin(), reported.end()),
              (std::set<String>{Under("B.bmp"), Under("a.bmp"), Under("b.bmp"), Under("x.txt"),
                                Under("sub\\d.bmp"), Under("sub\\notes.txt"), Under("sub\\deeper\\e.bmp"),
                                Under("Sub2\\f.bmp")}));
    // A set hides duplicates; the size shows that each of the eight files was reported once.
    EXPECT_EQ(reported.size(), 8u);
    // A sub-folder is walked where it is met: its files come together,
    // its own sub-folder's file among or next to them, never split by others.
    const auto first = std::find_if(reported.begin(), reported.end(),
                                    [&](const String& p) { return p.rfind(Under("sub\\"), 0) == 0; });
    ASSERT_NE(first, reported.end());
    // Three visible files lie under sub: d.bmp, notes.txt and deeper\e.bmp. From the first of them
    // on, three entries in a row must start with "sub\"; Sub2 does not match because of its
    // capital.
    EXPECT_TRUE(std::all_of(first, first + 3, [&](const String& p) { return p.rfind(Under("sub\\"), 0) == 0; }));
}

TEST_F(DirectoryTreeTest, LinksToFoldersAreNotEnteredAndPipesAreNoFiles) {
    // The link leads back to the scanned folder, so entering it would list the same files again
    // one level deeper.
    fs::create_directory_symlink(fs::absolute(scratch.Native()), scratch.Native("sub/loop"));
    // The name passes the .bmp filter, so only the file type can keep the pipe out.
    ASSERT_EQ(mkfifo(scratch.Native("pipe.bmp").c_str(), 0600), 0);
    fs::create_symlink(fs::absolute(scratch.Native("a.bmp")), scratch.Native("link.bmp"));

    DirectoryTree tree;
    tree.Scan(scratch.Text(), true, ".bmp");
    const std::vector<String> all = tree.GetAllFiles();
    EXPECT_EQ(std::count(all.begin(), all.end(), Under("link.bmp")), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), Under("pipe.bmp")), 0);
    // The six pictures of the recursive test and link.bmp, since a link to a file counts as a
    // file.
    EXPECT_EQ(all.size(), 7u);

    std::size_t count = 0;
    ForEachFileInFolder(scratch.Text() + "\\", true, [&](String) { ++count; });
    // Eight visible files and link.bmp; neither the pipe nor the folder link adds to the count.
    EXPECT_EQ(count, 9u);
}

class FileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scan writes log lines, which TheScanIsALogScope reads back.
        filestest::OpenTestLog();
        // Some names are there only to be skipped: backup.zip.txt, x.dbx, my.map.txt,
        // Plimbrack.png and the folders Pernax and .svn appear in no expected list. Each file gets
        // five bytes, so that its size can be checked.
        for (const char* name : {"a.png", "b.PNG", "backup.zip.txt", "x.dbx", "my.map.txt", "Plimbrack.png",
                                 "notes.txt", ".hidden.png", "sub/notes.txt", "sub/inner/deep.png",
                                 "sub/.svn/entries", "Pernax/p.png"})
            scratch.Write(name, "12345");
        scratch.Folder("other");
    }
    String Under(const std::string& relative) const { return scratch.Text(relative); }
    ScratchFolder scratch{"filelist"};
};

TEST_F(FileListTest, KeepsTheWantedExtensionExactlyAndSkipsWhatNeverTravels) {
    FileList list;
    list.Scan(scratch.Text() + "\\", false, ".png");
    // Hidden files travel; case counts in the extension.
    const std::vector<String> files = Paths(list.files);
    // Plimbrack.png has the wanted extension and is still missing: the skip rules come on top of
    // the extension. b.PNG falls to the case of its ending.
    EXPECT_EQ(std::set<String>(files.begin(), files.end()), (std::set<String>{Under("a.png"), Under(".hidden.png")}));
    EXPECT_EQ(list.files.size(), 2u);
    const std::vector<String> directories = Paths(list.directories);
    // Folders are listed even without recursion, but only those directly inside, and Pernax is
    // skipped.
    EXPECT_EQ(std::set<String>(directories.begin(), directories.end()),
              (std::set<String>{Under("sub"), Under("other")}));
    for (const FileListEntry& entry : list.files) EXPECT_EQ(entry.size, 5u);
    for (const FileListEntry& entry : list.directories) EXPECT_EQ(entry.size, 0u);
}

TEST_F(FileListTest, AnEmptyExtensionKeepsEveryFileThatPassesTheSkipRules) {
    FileList list;
    list.Scan(scratch.Text() + "\\", false, "");
    const std::vector<String> files = Paths(list.files);
    // Four of the eight top files remain. backup.zip.txt and my.map.txt are dropped while
    // notes.txt stays, so the skip rules look at more than the last extension.
    EXPECT_EQ(std::set<String>(files.begin(), files.end()),
              (std::set<String>{Under("a.png"), Under("b.PNG"), Under("notes.txt"), Under(".hidden.png")}));
}

TEST_F(FileListTest, RecursionListsExactlyOneFurtherLevelWhateverTheExtension) {
    FileList list;
    list.Scan(scratch.Text() + "\\", true, ".png");
    const std::vector<String> directories = Paths(list.directories);
    EXPECT_EQ(std::set<String>(directories.begin(), directories.end()),
              (std::set<String>{Under("sub"), Under("other"), Under("sub\\inner")}));
    const std::vector<String> files = Paths(list.files);
    // On the further level sub\notes.txt is listed although .png was asked for, so the extension
    // counts only at the top. sub\inner\deep.png would match but lies one level too deep.
    EXPECT_EQ(std::set<String>(files.begin(), files.end()),
              (std::set<String>{Under("a.png"), Under(".hidden.png"), Under("sub\\notes.txt")}));
    // The further level comes right after its folder.
    const auto sub = std::find(directories.begin(), directories.end(), Under("sub"));
    ASSERT_NE(sub, directories.end());
    // Guards the dereference of sub + 1 below, in case sub is the last folder.
    ASSERT_NE(sub + 1, directories.end());
    EXPECT_EQ(*(sub + 1), Under("sub\\inner"));
}

TEST_F(FileListTest, SizesAreSixtyFourBit) {
    // Widened before the shift, which would overflow an int. A size cut to 32 bits would read 2
    // GiB instead of 6.
    const std::uintmax_t sixGiB = std::uintmax_t(6) << 30;
    scratch.Sparse("big.png", sixGiB);
    FileList list;
    list.Scan(scratch.Text() + "\\", false, ".png");
    const auto big = std::find_if(list.files.begin(), list.files.end(),
                                  [&](const FileListEntry& e) { return e.path == Under("big.png"); });
    ASSERT_NE(big, list.files.end());
    EXPECT_EQ(big->size, sixGiB);
}

TEST_F(FileListTest, TheScanIsALogScope) {
    FileList list;
    list.Scan(scratch.Text() + "\\", true, "");
    const std::vector<std::string> lines = filestest::LogLines();
    // The scanned folder and sub each give an opening and a closing line, which makes four at
    // least.
    ASSERT_GE(lines.size(), 4u);
    const std::string outer = "FileList Checking Directory: " + scratch.Text() + "\\";
    const std::string inner = "FileList Checking Directory: " + Under("sub") + "\\";
    // The inner scope's lines stand two blanks deeper than the outer ones.
    const std::size_t n = lines.size();
    EXPECT_TRUE(filestest::IsLogLine(lines[n - 1], outer)) << lines[n - 1];
    // The time stamp fills positions 0 to 18 and a blank follows, so the search starts among the
    // blanks before the message. Only differences of depth are compared, so the fixed part cancels
    // out.
    const auto depth = [](const std::string& line) { return line.find_first_not_of(' ', 20); };
    const auto begin = std::find_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return filestest::IsLogLine(l, outer); });
    ASSERT_NE(begin, lines.end());
    // Searched from the outer scope's line on, so the inner scope must open after it.
    const auto innerBegin = std::find_if(begin, lines.end(),
                                         [&](const std::string& l) { return filestest::IsLogLine(l, inner); });
    ASSERT_NE(innerBegin, lines.end());
    EXPECT_EQ(depth(*innerBegin), depth(*begin) + 2);
    // Closing the scope brings the indent back to where it was.
    EXPECT_EQ(depth(lines[n - 1]), depth(*begin));
}

// The key is the file-name part ("\" and the name) less its first five
// characters, so "\0007_" style prefixes do not count; a path without a
// backslash is its own name part. Keys compare byte-wise.
TEST(FileListSortFiles, OrdersByTheNamePartPastItsFirstFiveCharacters) {
    FileList list;
    // The keys in this order are "c.png", "b.png", "Z.png", "a.png", the empty key and "fZ". "\ab"
    // has only three characters, so nothing is left of it and it sorts first; "Z" comes before "a"
    // byte-wise.
    list.files = {{"d\\1111c.png", 1}, {"d\\0000b.png", 2}, {"e\\9999Z.png", 3}, {"d\\2222a.png", 4},
                  {"x\\ab", 5},           {"abcdefZ", 6}};
    list.SortFiles();
    EXPECT_EQ(Paths(list.files), (std::vector<String>{"x\\ab", "e\\9999Z.png", "d\\2222a.png", "d\\0000b.png",
                                                      "d\\1111c.png", "abcdefZ"}));
}

// A selection sort, not a stable one: the first entry is swapped far back,
// behind its equal, and equal keys stay as the swaps left them.
TEST(FileListSortFiles, EqualKeysKeepTheOrderTheSwapsLeave) {
    FileList list;
    // The keys are "same", "same" and "first". The first pass swaps entry 3 with entry 1, giving
    // 3, 2, 1; the second finds no smaller key and leaves the equal pair reversed.
    list.files = {{"a\\1111same", 1}, {"b\\2222same", 2}, {"c\\3333first", 3}};
    list.SortFiles();
    std::vector<std::uint64_t> order;
    for (const FileListEntry& entry : list.files) order.push_back(entry.size);
    EXPECT_EQ(order, (std::vector<std::uint64_t>{3, 2, 1}));

    // An empty list is a case of its own: a loop bound of size() - 1 would wrap round to a huge
    // number.
    FileList empty;
    empty.SortFiles();
    EXPECT_TRUE(empty.files.empty());
}

TEST_F(FileListTest, TheLiveLogIsNotListedButOtherLogsAre) {
    // Writes a line first, since the missing name below proves something only if the live log is
    // in the folder.
    Log("FileList live log check", false);
    const String live = LogGetCurrentPath();
    const String folder = WorkingDirectory + "\\" + GetDirectoryOfPath(live) + "\\";
    // The process id keeps test processes that run at the same time from using one file.
    const String other = GetDirectoryOfPath(live) + "\\Other" + std::to_string(getpid()) + " 20000101 000000.log";
    File file;
    ASSERT_EQ(file.Put("old", 3), BufferSuccess);
    ASSERT_EQ(file.Save(other), BufferSuccess);

    FileList list;
    list.Scan(folder, false, ".log");
    // Removed as soon as the scan is done, so the file does not stay behind in the real log
    // folder.
    fs::remove(ToNativePath(other));
    const std::vector<String> files = Paths(list.files);
    EXPECT_EQ(std::count(files.begin(), files.end(), folder + GetFileName(other)), 1);
    EXPECT_EQ(std::count(files.begin(), files.end(), folder + GetFileName(live)), 0);
}

}  // namespace
