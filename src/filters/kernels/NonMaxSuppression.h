#pragma once
// Non-maximum suppression of a gradient volume (x, y, z, length): a voxel
// keeps its length only where it is strictly greater than both neighbours
// along the gradient direction rounded to one of the 26 neighbours; equal
// neighbours suppress each other, and a zero gradient gives 0.
//
// Threads: the thread whose context is current (the main thread for the
// filters).
#include "filters/kernels/KernelVariants.h"
#include "volume/data/BasicVolumeTexture.h"

// The kernel ("Non-Max Suppression"), one program per four-channel input
// format, made on the first call and kept for the process.
KernelVariants& MakeNonMaxSuppressionProgram();

// output (R32F, the input's size) := the suppressed lengths of input (four
// channels). False, changing nothing, for a missing volume, sizes that
// differ, an input format no image reads or a program that did not link.
bool ComputeNonMaxSuppression(KernelVariants& program, const BasicVolumeTexture::Pointer& input,
                              const BasicVolumeTexture::Pointer& output);
