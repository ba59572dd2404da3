#pragma once
// The snake over a vector field on the card: from every voxel a point takes
// 512 steps of a tenth of the field where it stands, and the result holds,
// per voxel, where it went (x, y, z displacement in voxels, and its length).
// The field at a point interpolates, component by component, between two
// corner samples only: at the point rounded down and rounded up along
// every axis (outside the volume 0), weighted by the point's fraction.
//
// Threads: the thread whose context is current (the main thread for the
// filters).
#include "filters/kernels/KernelVariants.h"
#include "volume/data/BasicVolumeTexture.h"

inline constexpr int SnakeSteps = 512;

// The kernel ("GLSLGradient::Snake", local size 4 x 4 x 2), one program per
// four-channel input format, made on the first call and kept for the
// process.
KernelVariants& MakeSnakeProgram();

// output (RGBA32F, the input's size) := the displacements along input's
// field. False, changing nothing, for a missing volume, sizes that differ,
// an output that is not RGBA32F, an input that is not four channels of a
// format an image reads or a program that did not link.
bool ComputeSnake(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& output);
