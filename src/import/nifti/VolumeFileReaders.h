#pragma once
// Reading one NIfTI, MetaImage or NRRD file whole into a float volume, each
// with its own ITK format component (never the library's detection). Every
// failure gives none, silently; only a file whose header claims more voxels
// than its data can hold is refused with a log line, before anything is
// allocated for it.
#include "foundation/text/String.h"
#include "import/nifti/NiftiFile.h"

// A new file named `path` holding the volume, or none.
NiftiFile::Pointer ReadNiftiImage(const String& path);
NiftiFile::Pointer ReadMetaImage(const String& path);
NiftiFile::Pointer ReadNrrdImage(const String& path);
