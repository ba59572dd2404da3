// A series decodes and copies its slices on several threads: the volume is
// the one ITK reads from the same files, whoever loads it and however many
// load it at once, and the images are still announced one by one, in slice
// order, on the thread that asked for the volume.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "import/support/SeriesVolumes.h"

using namespace importtest;

namespace {

TEST(ParallelLoad, ImagesAreAnnouncedOnTheLoadingThreadInSliceOrder) {
    const DicomDirectory::Pointer directory = FiledDirectory(FixtureFiles("ct"));
    const ImportDicomSeries::Pointer series = OnlySeries(*directory);
    ASSERT_TRUE(series);
    std::vector<ImportDicomImage*> announced;
    std::vector<std::thread::id> threads;
    std::vector<boost::signals2::scoped_connection> connections;
    for (const ImportDicomImage::Pointer& image : series->GetImages())
        connections.emplace_back(image->Loaded.connect([&](const ImportDicomImage::Pointer& loaded) {
            announced.push_back(loaded.get());
            threads.push_back(std::this_thread::get_id());
        }));
    ASSERT_TRUE(series->LoadVolume());

    std::vector<ImportDicomImage*> sorted;
    for (const ImportDicomImage::Pointer& image : series->GetImages()) sorted.push_back(image.get());
    EXPECT_EQ(announced, sorted);
    for (const std::thread::id& thread : threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

// Four threads load one series while a fifth reads its pictures: each volume
// equals ITK's.
TEST(ParallelLoad, LoadsOfOneSeriesAtOnceEachEqualItk) {
    const DicomDirectory::Pointer directory = FiledDirectory(FixtureFiles("ct"));
    const ImportDicomSeries::Pointer series = OnlySeries(*directory);
    ASSERT_TRUE(series);
    std::vector<FloatVolume::Pointer> volumes(4);
    std::vector<std::thread> loaders;
    for (FloatVolume::Pointer& volume : volumes) loaders.emplace_back([&] { volume = series->LoadVolume(); });
    std::thread reader([&] {
        for (const ImportDicomImage::Pointer& image : series->GetImages()) image->LoadImage();
    });
    for (std::thread& loader : loaders) loader.join();
    reader.join();

    const FloatVolume::Pointer reference = ReferenceFolder("ct");
    for (const FloatVolume::Pointer& volume : volumes) {
        ASSERT_TRUE(volume);
        ExpectSameGeometry(*volume, *reference);
        ExpectSameVoxels(*volume, *reference);
    }
}

}  // namespace
