#pragma once
// The result of a GPU filter, made before its kernel and added after it:
//   1. MakeDerived of the input (no voxels) under a unique name, its
//      textures made at once on the main thread; from a filter run's own
//      thread their storage reserved in one main-thread step and the data
//      texture cleared in slabs of slices, a main-thread step each, nothing
//      computed from the still empty data;
//   2. the filter's kernel writes the data texture;
//   3. the run's one read-back gives the voxels, and what the textures'
//      creation derived from the empty data texture (octree, histogram,
//      gradient, threshold mask) is made again from the written one, so the
//      result draws like a loaded volume;
//   4. added to the main set, then the input's properties copied onto it.
//
// Threads: the main thread, inside the filter task, with the render context
// current; or a filter run's own thread, where steps 1, 3 and 4 run as
// main-thread steps of their own and the kernel on the run's thread (it takes the main
// thread for its GL steps, a slab at a time: see RunKernel). The kernel's
// slabs are the first 80 % of the run's progress.
#include <GL/glew.h>

#include <functional>

#include "volume/data/BasicVolumeTexture.h"

// Step 1 (on the main thread or a filter run's own thread, see above). Null
// when the input is missing or the textures cannot be made.
BasicVolumeTexture::Pointer MakeGpuResult(const BasicVolumeTexture::Pointer& input, const String& suffix,
                                          GLenum internalFormat);

// Step 1 for a result on another grid: MakeDerivedResized (R32F, the same
// physical size). Null as above.
BasicVolumeTexture::Pointer MakeResizedGpuResult(const BasicVolumeTexture::Pointer& input, const String& suffix,
                                                 const glm::ivec3& dimensions);

// Step 1's clear, from a filter run's own thread: the data texture := 0, in
// slabs of slices uploaded with glTexSubImage3D, each a main-thread step of
// about a frame's budget, so frames are drawn between them. A kernel that
// leaves voxels unwritten leaves them 0, as a cleared texture does. False
// without a data texture of the volume's size.
bool ClearDataInSlabs(BasicVolumeTexture& volume);

// Step 3's read-back: the data texture into the voxels (ReadBackVoxels),
// from a filter run's own thread in slabs of slices, each a main-thread
// step of about a frame's budget. False as ReadBackVoxels.
bool ReadBackInSlabs(BasicVolumeTexture& volume);

// Steps 3 and 4, after a kernel that succeeded: the read-back in slabs, the
// rest in one main-thread step (the transfer-function tables belong to it).
void AddGpuResult(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& result);

// The whole GPU result: step 1, the kernel on the result, then steps 3 and
// 4. When the result cannot be made or the kernel reports failure, the
// caption and message are shown and nothing is added. True when added.
bool RunGpuFilter(const BasicVolumeTexture::Pointer& input, const String& suffix, GLenum internalFormat,
                  const std::function<bool(const BasicVolumeTexture::Pointer& result)>& kernel,
                  const String& caption, const String& message);
