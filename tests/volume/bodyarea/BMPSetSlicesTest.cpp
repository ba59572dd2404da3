// Loading a body area's bitmap slices: stacking order, the names that count
// as slices, slices of another size, spacing from the settings file, the
// area cache and what happens when it cannot be written.
#include <GL/glew.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/File.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/bodyarea/BMPSet.h"
#include "volume/support/BodyAreaPictures.h"

namespace fs = std::filesystem;
using namespace bodyareatest;

namespace {

// Neither side a power of two: the picture library must keep the size.
constexpr int Width = 6;
constexpr int Height = 5;
constexpr int Area = 4;

class BMPSetSlices : public testing::Test {
protected:
    void SetUp() override { testsupport::TestWindow(); }

    // The folder is spelled "Scans" on disk; the program asks for "scans".
    fs::path AreaFolder() const { return work.Native("Viewer/Scans/" + std::to_string(Area)); }
    fs::path CacheFile() const { return work.Native("Viewer/Scans/S" + std::to_string(Area) + ".tiny"); }

    void Slice(const std::string& name, std::uint8_t red, int width = Width, int height = Height) const {
        ASSERT_TRUE(WriteSlice(AreaFolder() / name, width, height, red)) << name;
    }

    static BMPSet::Pointer Loaded(bool expected = true) {
        auto set = std::make_shared<BMPSet>();
        EXPECT_EQ(set->LoadFolder("unused", std::to_string(Area)), expected);
        return set;
    }

    // The z slice as loaded, and as a slice written with red would read.
    static std::vector<float> SliceOf(const BMPSet& set, int z) {
        const std::size_t count = std::size_t(set.dimensions.x) * std::size_t(set.dimensions.y);
        return {set.voxels.begin() + std::ptrdiff_t(count * std::size_t(z)),
                set.voxels.begin() + std::ptrdiff_t(count * std::size_t(z + 1))};
    }
    // The graphics card's byte-to-float conversion may round the last bit
    // otherwise than red / 255 does.
    static auto ReadsAs(std::uint8_t red) {
        std::vector<float> values;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) values.push_back(SliceVoxel(red, y));
        return testing::Pointwise(testing::FloatNear(1e-6f), values);
    }

    testsupport::WorkingDirectoryScope work;
};

}  // namespace

TEST_F(BMPSetSlices, StackByteWiseNameOrderAndKeepOnlyNumberedBitmaps) {
    Slice("1.bmp", 10);
    Slice("2.bmp", 20);
    Slice("10.bmp", 30);
    Slice("7a.bmp", 40);
    Slice("scan.bmp", 90);

    const BMPSet::Pointer set = Loaded();
    ASSERT_EQ(set->dimensions, glm::ivec3(Width, Height, 4));
    EXPECT_THAT(SliceOf(*set, 0), ReadsAs(10));
    EXPECT_THAT(SliceOf(*set, 1), ReadsAs(30));
    EXPECT_THAT(SliceOf(*set, 2), ReadsAs(20));
    EXPECT_THAT(SliceOf(*set, 3), ReadsAs(40));

    EXPECT_STREQ(set->name.c_str(), "Body Area");
    EXPECT_EQ(set->lowerThreshold.load(), 1.0f / 256.0f);
    EXPECT_EQ(set->upperThreshold.load(), 1.0f);
    EXPECT_EQ(set->levelCount, 256);
    EXPECT_EQ(set->pixelType, unsigned(GL_FLOAT));
    EXPECT_EQ(set->pixelFormat, unsigned(GL_RED));
    EXPECT_EQ(set->internalFormat, unsigned(GL_R32F));
    EXPECT_FALSE(set->GetKeptHash().empty());
    EXPECT_TRUE(fs::exists(CacheFile()));
}

TEST_F(BMPSetSlices, SliceOfAnotherSizeLeavesTheLastSliceZero) {
    Slice("1.bmp", 10);
    Slice("10.bmp", 50, 3, 3);
    Slice("2.bmp", 20);
    Slice("3.bmp", 30);

    const BMPSet::Pointer set = Loaded();
    ASSERT_EQ(set->dimensions, glm::ivec3(Width, Height, 4));
    EXPECT_THAT(SliceOf(*set, 0), ReadsAs(10));
    EXPECT_THAT(SliceOf(*set, 1), ReadsAs(20));
    EXPECT_THAT(SliceOf(*set, 2), ReadsAs(30));
    EXPECT_EQ(SliceOf(*set, 3), std::vector<float>(Width * Height, 0.0f));
}

TEST_F(BMPSetSlices, StackOrderChangesTheContentHash) {
    Slice("1.bmp", 10);
    Slice("2.bmp", 20);
    Slice("10.bmp", 30);
    const String stacked = Loaded()->GetKeptHash();

    fs::remove(CacheFile());
    fs::rename(AreaFolder() / "10.bmp", AreaFolder() / "3.bmp");
    EXPECT_NE(std::string(Loaded()->GetKeptHash()), std::string(stacked));
}

TEST_F(BMPSetSlices, SpacingComesFromEveryMatchingSettingsEntry) {
    Slice("1.bmp", 10);
    Slice("2.bmp", 20);
    work.WriteText("Viewer/Scans/SliceThicknesses.xml",
                   "<SliceThicknesses>"
                   "<BodyArea Area=\"4\" SliceThickness=\"2.5\" ScaleX=\"12\" ScaleY=\"20\"/>"
                   "<BodyArea Area=\"04\" SliceThickness=\"9\" ScaleX=\"99\" ScaleY=\"99\"/>"
                   "<BodyArea Area=\"4\" ScaleX=\"30\"/>"
                   "</SliceThicknesses>");

    const BMPSet::Pointer set = Loaded();
    // The last entry overrides x only; y and z keep the first entry's values.
    EXPECT_EQ(set->spacing, glm::dvec3(30.0 / Width, 20.0 / Height, 2.5));
}

// A thickness or scale no scan can have is refused, logged with the file,
// and the value of an earlier entry (or the default) stays.
TEST_F(BMPSetSlices, AbsurdSpacingIsRefusedAndTheEarlierValueStays) {
    Slice("1.bmp", 10);
    Slice("2.bmp", 20);
    work.WriteText("Viewer/Scans/SliceThicknesses.xml",
                   "<SliceThicknesses>"
                   "<BodyArea Area=\"4\" SliceThickness=\"2.5\" ScaleX=\"12\" ScaleY=\"20\"/>"
                   "<BodyArea Area=\"4\" SliceThickness=\"0\" ScaleX=\"0\" ScaleY=\"nan\"/>"
                   "<BodyArea Area=\"4\" SliceThickness=\"-1\" ScaleY=\"inf\"/>"
                   "</SliceThicknesses>");
    testsupport::LogCapture log;
    const BMPSet::Pointer set = Loaded();
    EXPECT_EQ(set->spacing, glm::dvec3(12.0 / Width, 20.0 / Height, 2.5));
    const std::string file = std::string(WorkingDirectory) + "\\Viewer\\Scans\\SliceThicknesses.xml";
    for (const char* refused : {"SliceThickness \"0\"", "ScaleX \"0\"", "ScaleY \"nan\"", "SliceThickness \"-1\"",
                                "ScaleY \"inf\""}) {
        bool logged = false;
        for (const std::string& message : log.Messages())
            logged = logged || (message.find(file) != std::string::npos && message.find(refused) != std::string::npos);
        EXPECT_TRUE(logged) << refused << " in " << testing::PrintToString(log.Messages());
    }
}

TEST_F(BMPSetSlices, SecondLoadReadsTheAreaCacheWithoutTheBitmaps) {
    Slice("1.bmp", 10);
    Slice("2.bmp", 20);
    work.WriteText("Viewer/Scans/SliceThicknesses.xml",
                   "<SliceThicknesses><BodyArea Area=\"4\" SliceThickness=\"3\"/></SliceThicknesses>");
    const BMPSet::Pointer first = Loaded();
    ASSERT_TRUE(fs::exists(CacheFile()));
    fs::remove_all(AreaFolder());

    const BMPSet::Pointer second = Loaded();
    EXPECT_EQ(second->dimensions, first->dimensions);
    EXPECT_THAT(SliceOf(*second, 0), ReadsAs(10));
    EXPECT_THAT(SliceOf(*second, 1), ReadsAs(20));
    EXPECT_EQ(second->spacing.z, 3.0);
    EXPECT_EQ(std::string(second->GetKeptHash()), std::string(first->GetKeptHash()));
}

// A folder standing where the cache file belongs cannot be replaced, not
// even by root (who writes into read-only folders), as a read-only
// installation's cache cannot.
TEST_F(BMPSetSlices, CacheThatCannotBeWrittenKeepsTheSlicesAndLogs) {
    Slice("1.bmp", 10);
    Slice("2.bmp", 20);
    fs::create_directories(CacheFile() / "locked");
    testsupport::LogCapture log;
    const BMPSet::Pointer first = Loaded();
    // The slice textures were given back, so the same run loads them again.
    const BMPSet::Pointer second = Loaded();

    EXPECT_FALSE(fs::is_regular_file(CacheFile()));
    EXPECT_EQ(std::ranges::count(log.Messages(), "Unable to write the body area cache: " +
                                                     std::string(WorkingDirectory) + "\\Viewer\\Scans\\S4.tiny"),
              2);
    for (const BMPSet::Pointer& set : {first, second}) {
        ASSERT_EQ(set->dimensions, glm::ivec3(Width, Height, 2));
        EXPECT_THAT(SliceOf(*set, 0), ReadsAs(10));
        EXPECT_THAT(SliceOf(*set, 1), ReadsAs(20));
    }
}

TEST_F(BMPSetSlices, AreaWithoutSlicesFails) {
    fs::create_directories(AreaFolder());
    Slice("scan.bmp", 10);
    Loaded(false);
    EXPECT_FALSE(fs::exists(CacheFile()));
}

TEST_F(BMPSetSlices, IdThatIsNoNumberFails) {
    Slice("1.bmp", 10);
    auto set = std::make_shared<BMPSet>();
    EXPECT_FALSE(set->LoadFolder("unused", "area"));
    EXPECT_TRUE(set->voxels.empty());
}
