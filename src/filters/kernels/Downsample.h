#pragma once
// Down-sampling of one-channel volumes on the card: every axis that stays
// at least 8 voxels long is halved (the remainder dropped), the others keep
// their size, and each output voxel is the average of its whole block of
// input voxels.
//
// The block steps by the sampling factor, the input size divided by the
// output size rounded down: 1 for a kept axis, 2 for a halved one. An odd
// axis of 17 or more voxels is halved too; its last input voxel falls in no
// block (rounding the quotient up would step 3 voxels per output voxel and
// read past the input's end).
//
// Threads: the thread whose context is current (the main thread for the
// filters).
#include <glm/vec3.hpp>

#include "filters/kernels/KernelVariants.h"
#include "volume/data/BasicVolumeTexture.h"

// The result's size for an input of that size.
glm::ivec3 DownsampledSize(const glm::ivec3& inputSize);

// The block size along each axis for these sizes.
glm::ivec3 DownsampleFactors(const glm::ivec3& inputSize, const glm::ivec3& outputSize);

// The kernel ("Downsampler", local size 4 x 4 x 2), one program per
// one-channel input format, made on the first call and kept for the
// process.
KernelVariants& MakeDownsamplerProgram();

// output (R32F, of DownsampledSize) := the block averages of input's data
// texture, read in its own format. False, changing nothing, for a missing
// volume, an output that is not R32F, sizes no factor maps onto each other,
// an input that is not one channel of a format an image reads or a program
// that did not link.
bool ComputeDownsample(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& output);
