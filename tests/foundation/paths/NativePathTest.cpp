/*
 * Checks how paths written with backslashes are turned into paths this file system understands,
 * and how folders are made from them. Each case starts with a new small tree below the working
 * directory and removes it afterwards. Its mixed-case names matter: lookups in another case must
 * come back in the spelling found on disk. Most cases compare the text that ToNativePath returns,
 * and the last one calls MakeDirectoryPath and looks at the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"

namespace {

namespace fs = std::filesystem;

class NativePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what a run that broke off may have left behind.
        fs::remove_all("PathTests");
        fs::create_directories("PathTests/Data/Scans");
        std::ofstream("PathTests/Data/Scans/Slice.BMP") << "x";
    }
    void TearDown() override { fs::remove_all("PathTests"); }
};

TEST_F(NativePathTest, BackslashesBecomeTheNativeSeparator) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"PathTests\\Data\\Scans\\Slice.BMP", "PathTests/Data/Scans/Slice.BMP"},
        {"PathTests\\Data\\", "PathTests/Data/"},
        {"PathTests/Data\\Scans", "PathTests/Data/Scans"},
        {"Viewer\\Logs\\View 20240101 120000.log", "Viewer/Logs/View 20240101 120000.log"},
        {"", ""},
        {"name.txt", "name.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToNativePath(c.path), c.expected) << c.path;
}

TEST_F(NativePathTest, AbsolutePathsKeepTheirRoot) {
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(ToNativePath(String(cwd + "\\PathTests\\Data")), cwd + "/PathTests/Data");
    EXPECT_EQ(ToNativePath(String(cwd + "\\pathtests\\NEW")), cwd + "/PathTests/NEW");
}

TEST_F(NativePathTest, ExistingSpellingWinsOverADifferentCase) {
    // Once a part is not found, the rest stays as given: below Missing, slice.bmp keeps its lower
    // case. Dot parts stay in the text, and the lookup goes on behind them.
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"pathtests\\DATA\\scans\\slice.bmp", "PathTests/Data/Scans/Slice.BMP"},
        {"PathTests\\data\\Missing\\slice.bmp", "PathTests/Data/Missing/slice.bmp"},
        {"PATHTESTS\\Data\\Scans\\new.txt", "PathTests/Data/Scans/new.txt"},
        {"PathTests\\Data\\.\\SCANS", "PathTests/Data/./Scans"},
        {"PathTests\\Data\\Scans\\..\\SCANS\\", "PathTests/Data/Scans/../Scans/"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToNativePath(c.path), c.expected) << c.path;
}

TEST_F(NativePathTest, AnExactMatchIsPreferredWhenBothSpellingsExist) {
    // Puts data beside Data, which needs a file system that tells the two apart.
    fs::create_directories("PathTests/data");
    EXPECT_EQ(ToNativePath("PathTests\\data\\x"), "PathTests/data/x");
    EXPECT_EQ(ToNativePath("PathTests\\Data\\Scans"), "PathTests/Data/Scans");
}

TEST_F(NativePathTest, FoldersOfAPathAreCreatedUpToItsLastSeparator) {
    MakeDirectoryPath("PathTests\\New\\Deeper\\file.log");
    EXPECT_TRUE(fs::is_directory("PathTests/New/Deeper"));
    EXPECT_FALSE(fs::exists("PathTests/New/Deeper/file.log"));

    MakeDirectoryPath("PathTests\\Trailing\\");
    EXPECT_TRUE(fs::is_directory("PathTests/Trailing"));

    MakeDirectoryPath("PathTests\\data\\Scans\\Sub\\x");
    EXPECT_TRUE(fs::is_directory("PathTests/Data/Scans/Sub")) << "the existing spelling is reused";
    EXPECT_FALSE(fs::exists("PathTests/data"));

    // Without a separator there is no folder to make; the calls only have to return.
    MakeDirectoryPath("just a file.log");
    MakeDirectoryPath("");
}

}  // namespace
