#pragma once
// The body-area scan walk: every DICOM file below a scans folder filed into a
// tree of its own, so a series can be found by its UID whichever area's
// folder holds its files.
#include <cstdint>

#include "foundation/text/String.h"
#include "import/tree/DicomDirectory.h"

// Values longer than this (pixel data above all) stay on disk while the scans
// folder is walked; LoadVolume reads them from the files later, so the files
// must still be there when the series is loaded.
constexpr std::uint32_t ScansWalkReadLength = 32;

// A new directory holding every readable DICOM file with a SOP Instance UID
// found below `folder` (a path text, with or without its trailing backslash),
// sub-folders included; other files are passed over silently.
DicomDirectory::Pointer WalkScansFolder(const String& folder);
