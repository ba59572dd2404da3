#pragma once
// Volumes a kernel run makes for itself: the scratch volumes of iterative
// kernels ("Working 1", "Working 2", a gradient field) and the copy kernel
// that fills one from another volume's data texture. A GPU result has no
// voxels until its read-back, so a scratch copy "starting with the input's
// values" is filled on the card, never from the voxels.
//
// Threads: the main thread with the render context current.
#include <GL/glew.h>

#include "volume/data/BasicVolumeTexture.h"

namespace ScratchNames {
constexpr const char* Working1 = "Working 1";
constexpr const char* Working2 = "Working 2";
}  // namespace ScratchNames

// MakeDerived of source (no voxels) with the suffix and format, under a name
// no live volume or texture carries, with its data texture made (its
// contents undefined until a kernel writes them). Never added to a set or
// drawn; released with its last pointer. Null when the texture fails.
BasicVolumeTexture::Pointer MakeScratchVolume(const BasicVolumeTexture::Pointer& source, const String& suffix,
                                              GLenum internalFormat);

// target's data texture := source's values, read in the format its data
// texture has: an R32F target takes the red channel, an RGBA32F target all
// four channels of a four-channel source. False, changing nothing, for a
// missing volume, a target of another format, sizes that differ, too few
// source channels or a source format no image reads.
bool CopyVolumeOnGpu(const BasicVolumeTexture::Pointer& source, const BasicVolumeTexture::Pointer& target);
