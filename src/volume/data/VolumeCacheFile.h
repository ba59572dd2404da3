#pragma once
// Volume cache files: a loaded volume kept on disk so the slow load from
// slice pictures or DICOM files is done once. A plain little-endian binary
// file of fifteen packed fields: version (int32, 1), name and content hash
// (String stream form), dimensions (3 x int32), spacing and the three stored
// triples (3 x double each), the voxels as a level-9 CompressedBuffer, pixel
// type, pixel format and internal format (uint32 GL enumerants), level count
// (int32), data-value minimum and maximum (double).
//
// WriteVolumeSet and ReadVolumeSet hold the volume lock for the whole file
// operation, so a volume is not uploaded or drawn while it is half-read or
// half-written.
#include <optional>

#include "foundation/text/String.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/data/VolumeCacheContents.h"

// Computes the volume's content hash when it has none yet. The file is
// written under a temporary name and takes path's place only when every
// field reached it. False for a null volume, one without voxels, or a failed
// write (path is then left as it was).
bool WriteVolumeSet(const String& path, const BasicVolumeTexture::Pointer& volume);
// The same file in two steps, for a write later and on another thread: the
// snapshot copies everything the file stores under the volume's lock (the
// hash computed first when there is none), and the write makes from it the
// very bytes WriteVolumeSet makes from the volume, without the lock. No
// snapshot for a null volume or one without voxels.
std::optional<VolumeCacheContents> TakeVolumeCacheSnapshot(const BasicVolumeTexture::Pointer& volume);
bool WriteVolumeCache(const String& path, const VolumeCacheContents& snapshot);

// Reads a version-1 file into the volume: name, hash (taken unchecked as the
// volume's content hash), dimensions, spacing, stored triples, voxels,
// formats, level count and range. Legacy alpha, luminance and intensity
// formats become GL_RED with GL_R32F. The file must be whole: every field
// present, positive dimensions and a voxel block that inflates to at least
// the voxel count's floats. On false the volume is unchanged.
bool ReadVolumeSet(const String& path, const BasicVolumeTexture::Pointer& volume);
