#pragma once
// The NIfTI tab's generated folders (tests/tools/volume_fixtures.py):
// "collection" holds three volumes in sub-folders beside a text file,
// "empty" none. Copied into a test's scratch folder, so names below it are
// the test's own; scanned straight into a collection.
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/text/String.h"
#include "import/nifti/NiftiCollection.h"
#include "import/nifti/VolumeFileCollection.h"
#include "import/support/VolumeFixtures.h"

namespace niftitest {

// The generated folder `name` copied whole to `target`; its path text.
inline String CopyVolumeFolder(const std::string& name, const std::filesystem::path& target) {
    std::filesystem::remove_all(target);
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy(importtest::VolumeFixtureRoot() / name, target,
                          std::filesystem::copy_options::recursive);
    return String(target.string());
}

// A collection of the folder's volume files, named by the folder.
inline NiftiCollection::Pointer ScannedCollection(const String& folder) {
    auto collection = std::make_shared<NiftiCollection>();
    collection->SetName(folder);
    AddVolumeFolderToCollection(*collection, folder);
    return collection;
}

// The generated file of a collection member ("\head\ball.nii.gz"), for its
// expected values.
inline std::string FixtureOf(const String& memberName) {
    std::string relative = std::string(memberName).substr(1);
    for (char& c : relative)
        if (c == '\\') c = '/';
    return "collection/" + relative;
}

}  // namespace niftitest
