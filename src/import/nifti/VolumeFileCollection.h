#pragma once
// Filling a collection from a scanned folder: which file names are volume
// files, and the per-file step that reads one and adds it under its name
// below the folder.
#include <array>

#include "foundation/text/String.h"
#include "import/nifti/NiftiCollection.h"

// The accepted endings, tested in this order and case as written.
inline constexpr std::array<const char*, 7> VolumeFileEndings = {".nii",    ".nii.gz", ".mhd", ".mhd.gz",
                                                                 ".mha",    ".mha.gz", ".nrrd"};

// The first accepted ending `path` ends with, or the empty text.
String VolumeFileEnding(const String& path);

// For one file of `folder` (as the user chose it, no trailing backslash):
// when its name has an accepted ending, tries the NIfTI, MetaImage and NRRD
// readers in that order, whatever the ending, and adds the first volume
// obtained, named by the path below the folder ("\sub\a.nii"). A file no
// reader takes is skipped silently. True when a file was added.
bool AddVolumeFileToCollection(NiftiCollection& collection, const String& folder, const String& path);

// Walks `folder` and its sub-folders, adding every volume file in the
// order the file system lists them. The number of files added.
int AddVolumeFolderToCollection(NiftiCollection& collection, const String& folder);
