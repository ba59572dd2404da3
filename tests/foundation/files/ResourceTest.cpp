/*
 * Checks the lookup of embedded resources and the two loaders against a small table and the files
 * it was generated from. FindResource needs both number and type to match and gives a null pointer
 * otherwise. The loaders take only a number, with the test table or without a table, and turn a
 * failed lookup into an empty result. An empty text therefore does not tell a missing resource
 * from an empty one.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/files/Resource.h"
#include "support/FileText.h"

namespace resources {
// The table generated from tests/data/resources/resources.txt.
ResourceTable TestResources();
}  // namespace resources

namespace {

std::string FileBytes(const std::string& name) {
    return testsupport::ReadFileText(std::string(VELKORA_TEST_DATA_DIR) + "/resources/" + name);
}

// Built from the range and not from a C string, so NULs inside the picture are kept.
std::string BytesOf(const resources::EmbeddedResource& resource) {
    return std::string(resource.bytes.begin(), resource.bytes.end());
}

TEST(EmbeddedResources, TableHoldsEveryListedFileByteForByte) {
    const auto table = resources::TestResources();
    ASSERT_EQ(table.size(), 3u);
    const struct {
        int number;
        const char* type;
        const char* file;
    } listed[] = {{135, "TEXT", "Agreement.txt"}, {1000, "TEXT", "Empty.txt"}, {200, "PNG", "Tiny.png"}};
    for (const auto& entry : listed) {
        const auto* resource = resources::FindResource(table, entry.number, entry.type);
        // Stops here on a missing entry, since the lines below dereference the pointer.
        ASSERT_NE(resource, nullptr) << entry.number;
        EXPECT_EQ(resource->name, entry.file);
        const std::string expected = FileBytes(entry.file);
        EXPECT_EQ(BytesOf(*resource), expected) << entry.file;
    }
    // The picture holds NULs, quotes, backslashes and question marks.
    EXPECT_EQ(resources::FindResource(table, 200, "PNG")->bytes.size(), 20u);
}

TEST(EmbeddedResources, LookupNeedsNumberAndType) {
    const auto table = resources::TestResources();
    EXPECT_EQ(resources::FindResource(table, 135, "PNG"), nullptr);
    EXPECT_EQ(resources::FindResource(table, 200, "TEXT"), nullptr);
    EXPECT_EQ(resources::FindResource(table, 136, "TEXT"), nullptr);
    EXPECT_EQ(resources::FindResource({}, 135, "TEXT"), nullptr);
}

TEST(LoadTextResource, MissingResourceGivesTheEmptyString) {
    EXPECT_EQ(LoadTextResource(-1), "");
    EXPECT_EQ(LoadTextResource(65535), "");
    EXPECT_TRUE(LoadBinaryResource(65535).empty());
}

TEST(LoadTextResource, GivesExactlyTheBytesOfATextResource) {
    const auto table = resources::TestResources();
    EXPECT_EQ(LoadTextResource(table, 135), "First line\r\nSecond line\r\n");
    // This resource exists and is empty; number 7 below is not in the table at all, and both give
    // "".
    EXPECT_EQ(LoadTextResource(table, 1000), "");
    EXPECT_EQ(LoadTextResource(table, 200), "") << "a picture is no text";
    EXPECT_EQ(LoadTextResource(table, 7), "");
}

TEST(LoadBinaryResource, GivesThePictureBytesOnly) {
    const auto table = resources::TestResources();
    const auto picture = LoadBinaryResource(table, 200);
    EXPECT_EQ(std::string(picture.begin(), picture.end()), FileBytes("Tiny.png"));
    // Number 135 is in the table, but as TEXT, so the loader goes by type as well.
    EXPECT_TRUE(LoadBinaryResource(table, 135).empty());
    EXPECT_TRUE(LoadBinaryResource(table, 7).empty());
}

}  // namespace
