// Moving a user's file out of the way: one rename that says why it failed,
// and the ".bad-<time>" name beside the file that never takes another's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "foundation/support/ScratchFolder.h"
#include "foundation/files/FileSystem.h"

namespace {

using filestest::ScratchFolder;
namespace fs = std::filesystem;

// The file name of a path text (the system's texts use backslashes).
std::string NameOf(const String& path) {
    const std::string text(path);
    // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // the name.
    return text.substr(text.find_last_of('\\') + 1);
}

// A file that cannot be opened gives the empty string, which fails every comparison with real
// contents below.
std::string Contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(FileRename, MovesTheFileAndNamesTheReasonWhenThereIsNoneToMove) {
    const ScratchFolder scratch("rename");
    scratch.Write("from.txt", "user's bytes");
    EXPECT_TRUE(RenameFile(scratch.Text("from.txt"), scratch.Text("to.txt")));
    EXPECT_FALSE(fs::exists(scratch.Native("from.txt")));
    EXPECT_EQ(Contents(scratch.Native("to.txt")), "user's bytes");

    // The first call has already moved from.txt away, so this one finds no source. The reason is
    // an optional argument; the call above does without it.
    String reason;
    EXPECT_FALSE(RenameFile(scratch.Text("from.txt"), scratch.Text("again.txt"), &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(fs::exists(scratch.Native("again.txt")));
}

TEST(FileRename, AFileMovedAsideKeepsItsBytesAndNeverTakesAnEarlierOnesName) {
    const ScratchFolder scratch("aside");
    scratch.Write("Settings.xml", "first");
    const std::optional<String> first = MoveFileAside(scratch.Text("Settings.xml"));
    ASSERT_TRUE(first);
    // The same name again, moved aside right after the first, so both moves may carry the same
    // time and the time alone cannot keep them apart.
    scratch.Write("Settings.xml", "second");
    const std::optional<String> second = MoveFileAside(scratch.Text("Settings.xml"));
    ASSERT_TRUE(second);

    EXPECT_NE(std::string(*first), std::string(*second));
    // rfind from position 0 tests for a prefix.
    EXPECT_EQ(std::string(*first).rfind(std::string(scratch.Text("Settings.xml.bad-")), 0), 0u) << *first;
    EXPECT_FALSE(fs::exists(scratch.Native("Settings.xml")));
    const fs::path folder = scratch.Native();
    // Read only after both moves, so a second move that replaced the first file would show.
    EXPECT_EQ(Contents(folder / NameOf(*first)), "first");
    EXPECT_EQ(Contents(folder / NameOf(*second)), "second");
}

TEST(FileRename, NothingToMoveAsideIsNoName) {
    const ScratchFolder scratch("aside-missing");
    EXPECT_FALSE(MoveFileAside(scratch.Text("Missing.xml")));
}

}  // namespace
