// A volume cache written later from a snapshot: the same bytes as the
// volume written at once, whatever becomes of the volume in between.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "foundation/files/FileReplacement.h"
#include "support/FileText.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/data/VolumeCacheContents.h"
#include "volume/data/VolumeCacheFile.h"

namespace {

namespace fs = std::filesystem;
using Volume = BasicVolumeTexture::Pointer;

// Builds an absolute path in the working directory with the running test's name in it, so two
// tests asking for the same short name get different files. current_test_info() is null outside a
// running test, so call this from a test body only.
std::string TestFile(const std::string& name) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return (fs::current_path() / (std::string("snapshot-") + info->name() + "-" + name)).string();
}

// Every field gets a value unlike its neighbours, so a swapped or dropped one changes the file.
// The 7 x 5 x 3 = 105 voxels cycle through 11 values, from -2.0 to 1.75.
Volume MakeVolume() {
    auto volume = std::make_shared<BasicVolumeTexture>("");
    volume->name = "Chest CT";
    volume->dimensions = {7, 5, 3};
    volume->AllocateVoxels();
    for (std::size_t i = 0; i < volume->voxels.size(); ++i) volume->voxels[i] = float(i % 11) * 0.375f - 2.0f;
    volume->spacing = {0.5, 0.75, 2.5};
    volume->SetStoredTriples({glm::dvec3(1.0, 2.0, 3.0), glm::dvec3(-4.5, 5.25, 0.1), glm::dvec3(7.0, 8.0, 9.0)});
    volume->pixelType = GL_FLOAT;
    volume->pixelFormat = GL_RED;
    volume->internalFormat = GL_R32F;
    volume->levelCount = 3;
    volume->dataMinimum = -1024.0;
    volume->dataMaximum = 3071.0;
    return volume;
}

TEST(VolumeCacheSnapshot, AWriteFromASnapshotOnAnotherThreadIsByteIdenticalToTheDirectWrite) {
    const Volume volume = MakeVolume();
    const std::string direct = TestFile("direct"), later = TestFile("later");
    std::optional<VolumeCacheContents> snapshot = TakeVolumeCacheSnapshot(volume);
    ASSERT_TRUE(snapshot);
    ASSERT_TRUE(WriteVolumeSet(direct, volume));
    bool written = false;
    // join() comes before written is read, so the flag needs no lock.
    std::thread([&] { written = WriteVolumeCache(later, *snapshot); }).join();
    ASSERT_TRUE(written);
    const std::string expected = testsupport::ReadFileText(direct);
    // Two unreadable or empty files would also compare equal; the size check rules that out.
    ASSERT_GT(expected.size(), 200u);
    EXPECT_TRUE(testsupport::ReadFileText(later) == expected);
    EXPECT_FALSE(fs::exists(TemporaryPathFor(later)));
}

TEST(VolumeCacheSnapshot, TheSnapshotKeepsTheVolumeAsItWasWhenTaken) {
    const Volume volume = MakeVolume();
    const std::string before = TestFile("before"), after = TestFile("after");
    ASSERT_TRUE(WriteVolumeSet(before, volume));
    std::optional<VolumeCacheContents> snapshot = TakeVolumeCacheSnapshot(volume);
    ASSERT_TRUE(snapshot);
    // What a filter or a mask stroke may do to the volume meanwhile.
    volume->voxels[4] = 99.0f;
    // Voxels, text and a plain number are each changed, since a snapshot could copy one and still
    // share another. Voxel 4 was 4 * 0.375 - 2 = -0.5 when the snapshot was taken.
    volume->name = "Renamed";
    volume->dataMaximum = 1.0;
    ASSERT_TRUE(WriteVolumeCache(after, *snapshot));
    EXPECT_TRUE(testsupport::ReadFileText(after) == testsupport::ReadFileText(before));
}

TEST(VolumeCacheSnapshot, AVolumeWithoutVoxelsGivesNoSnapshotAndNoFile) {
    EXPECT_FALSE(TakeVolumeCacheSnapshot(nullptr));
    // AllocateVoxels() was not called on this volume, so it has no voxels to keep.
    EXPECT_FALSE(TakeVolumeCacheSnapshot(std::make_shared<BasicVolumeTexture>("")));
    const std::string path = TestFile("empty");
    // Default contents must be refused with false, and without leaving a file at the path.
    EXPECT_FALSE(WriteVolumeCache(path, VolumeCacheContents{}));
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
