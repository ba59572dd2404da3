// Reading a file through a descriptor: reads at any offset, short only at
// the end; a missing path is told from other failures; a folder opens but
// does not read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/ReadOnlyFile.h"

namespace {

namespace fs = std::filesystem;

class ReadOnlyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder);
        std::ofstream(path, std::ios::binary) << text;
    }
    void TearDown() override { fs::remove_all(folder); }

    const std::string folder =
        "read-only-file-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    const std::string path = folder + "/data.bin";
    const std::string text = "0123456789abcdefghij";
};

TEST_F(ReadOnlyFileTest, ReadsAtOffsetsAndShortOnlyAtTheEnd) {
    const platform::ReadOnlyFile file(path);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), std::int64_t(text.size()));
    const struct {
        std::int64_t offset;
        std::size_t size;
        std::string expected;
    } cases[] = {
        {0, 4, "0123"}, {10, 6, "abcdef"}, {16, 100, "ghij"}, {20, 8, ""}, {40, 8, ""}, {3, 0, ""},
    };
    for (const auto& c : cases) {
        std::string buffer(c.size, '\0');
        const std::int64_t read = file.ReadAt(c.offset, buffer.data(), c.size);
        ASSERT_EQ(read, std::int64_t(c.expected.size())) << c.offset;
        EXPECT_EQ(buffer.substr(0, std::size_t(read)), c.expected) << c.offset;
    }
    char byte = 0;
    EXPECT_EQ(file.ReadAt(-1, &byte, 1), -1);
}

TEST_F(ReadOnlyFileTest, AMissingPathIsNotFoundAndReadsNothing) {
    const platform::ReadOnlyFile file(folder + "/missing.bin");
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.NotFound());
    EXPECT_EQ(file.Size(), -1);
    char byte = 0;
    EXPECT_EQ(file.ReadAt(0, &byte, 1), -1);
    // A path through a file is no folder: missing in another way.
    EXPECT_FALSE(platform::ReadOnlyFile(path + "/inside").NotFound());
}

TEST_F(ReadOnlyFileTest, AFolderOpensButDoesNotRead) {
    const platform::ReadOnlyFile file(folder);
    ASSERT_TRUE(file.IsOpen());
    char byte = 0;
    EXPECT_EQ(file.ReadAt(0, &byte, 1), -1);
}

TEST_F(ReadOnlyFileTest, ClosingEndsReading) {
    platform::ReadOnlyFile file(path);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    char byte = 0;
    EXPECT_EQ(file.ReadAt(0, &byte, 1), -1);
    file.Close();
}

}  // namespace
