// The shared data objects of the NIfTI tab: additions announced in list
// order after the lock is released, images exchanged under the file's lock,
// and a collection that one thread scans while another reads it.
#include <gtest/gtest.h>
#include <itkImage.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "import/nifti/NiftiCollection.h"
#include "import/nifti/NiftiDirectory.h"
#include "import/nifti/VolumeFileCollection.h"
#include "import/nifti/VolumeFileReaders.h"
#include "import/support/DicomFixtures.h"
#include "import/support/VolumeFixtures.h"

namespace {

namespace fs = std::filesystem;
using importtest::VolumeFixture;

NiftiFile::Pointer NamedFile(const String& name) {
    auto file = std::make_shared<NiftiFile>();
    file->SetName(name);
    return file;
}

TEST(NiftiCollection, AnnouncesEachAdditionInListOrderWithTheListAlreadyHoldingIt) {
    NiftiCollection collection;
    std::vector<String> announced;
    std::vector<std::size_t> countsSeen;
    collection.FileAdded.connect([&](const NiftiFile::Pointer& file) {
        announced.push_back(file->GetName());
        // The slot may read the collection: its lock is no longer held.
        countsSeen.push_back(collection.GetFileCount());
    });
    collection.AddFile(NamedFile("\\first.nii"));
    collection.AddFile(NamedFile("\\second.nii"));
    EXPECT_EQ(announced, (std::vector<String>{"\\first.nii", "\\second.nii"}));
    EXPECT_EQ(countsSeen, (std::vector<std::size_t>{1, 2}));
    const auto files = collection.GetFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0]->GetName(), "\\first.nii");
    EXPECT_EQ(files[1]->GetName(), "\\second.nii");
}

TEST(NiftiDirectory, AnnouncesEachCollectionInListOrder) {
    NiftiDirectory directory;
    std::vector<String> announced;
    directory.CollectionAdded.connect([&](const NiftiCollection::Pointer& collection) {
        announced.push_back(collection->GetName());
        EXPECT_EQ(directory.GetCollections().back(), collection);
    });
    for (const char* name : {"C:\\one", "C:\\two"}) {
        auto collection = std::make_shared<NiftiCollection>();
        collection->SetName(name);
        directory.AddCollection(collection);
    }
    EXPECT_EQ(announced, (std::vector<String>{"C:\\one", "C:\\two"}));
    EXPECT_EQ(directory.GetCollectionCount(), 2u);
}

TEST(NiftiFile, GivesNoImageOnceCleared) {
    const NiftiFile::Pointer file = ReadNiftiImage(VolumeFixture("readers/uint8.nii"));
    ASSERT_TRUE(file);
    const NiftiFile::ImagePointer held = file->GetImage();
    ASSERT_TRUE(held);
    file->Clear();
    EXPECT_FALSE(file->GetImage());
    EXPECT_EQ(file->GetName(), "");
    // A reference taken before stays valid: the volume is freed with the last one.
    EXPECT_EQ(held->GetReferenceCount(), 1);
}

TEST(NiftiFile, ReleasesTheOldImageWhenGivenANewOne) {
    const NiftiFile::Pointer file = ReadNiftiImage(VolumeFixture("readers/uint8.nii"));
    ASSERT_TRUE(file);
    const NiftiFile::ImagePointer first = file->GetImage();
    EXPECT_EQ(first->GetReferenceCount(), 2);
    file->SetImage(NiftiFile::ImageType::New());
    EXPECT_EQ(first->GetReferenceCount(), 1);
    file->SetImage(nullptr);
    EXPECT_FALSE(file->GetImage());
}

TEST(NiftiCollection, DropsItsFilesWhenCleared) {
    NiftiCollection collection;
    const NiftiFile::Pointer file = NamedFile("\\a.nii");
    collection.AddFile(file);
    EXPECT_EQ(file.use_count(), 2);
    collection.ClearFiles();
    EXPECT_EQ(collection.GetFileCount(), 0u);
    EXPECT_EQ(file.use_count(), 1);
}

// A scan fills a collection on its thread while another thread copies the
// list and takes the images, as the browser and the imports do.
TEST(NiftiCollection, IsReadWhileAScanFillsIt) {
    importtest::ScratchFolder scratch("volume-threads");
    const char* sources[] = {"readers/uint8.nii", "readers/inline.mha", "readers/raw.nrrd", "readers/scaled.nii.gz"};
    constexpr int copies = 6;
    for (int copy = 0; copy < copies; ++copy)
        for (const char* source : sources)
            fs::copy_file(VolumeFixture(source),
                          scratch.Native(std::to_string(copy) + "-" + fs::path(source).filename().string()));
    const String folder = String(scratch.Text("").substr(0, scratch.Text("").size() - 1));

    NiftiCollection collection;
    std::atomic<int> announced{0};
    collection.FileAdded.connect([&](const NiftiFile::Pointer& file) {
        if (file->GetImage()) ++announced;
    });
    std::atomic<bool> scanning{true};
    std::thread scan([&] {
        AddVolumeFolderToCollection(collection, folder);
        scanning = false;
    });
    std::size_t imagesTaken = 0;
    std::size_t seen = 0;
    while (scanning || seen < collection.GetFileCount()) {
        const auto files = collection.GetFiles();
        for (const NiftiFile::Pointer& file : files) {
            const NiftiFile::ImagePointer image = file->GetImage();
            ASSERT_TRUE(image);
            imagesTaken += image->GetLargestPossibleRegion().GetNumberOfPixels() > 0;
            EXPECT_FALSE(file->GetName().empty());
        }
        seen = files.size();
    }
    scan.join();
    EXPECT_EQ(collection.GetFileCount(), std::size_t(copies * 4));
    EXPECT_EQ(announced.load(), copies * 4);
    EXPECT_GE(imagesTaken, std::size_t(copies * 4));
}

}  // namespace
