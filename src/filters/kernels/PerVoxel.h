#pragma once
// The per-voxel computations: output (R32F, the first input's size) :=
// the operator applied at every voxel of one volume, of one volume and a
// number, or of two volumes, the second sampled through their alignment.
//
// Each call composes its program from the stored source and the operator's
// function (PerVoxelSources.h), builds it without a label, logs "Compiled
// PerVoxel1 Properly: " (or "PerVoxel1Arg", "PerVoxel2") with 1 or 0, runs
// one pass and releases the program. A program that does not link runs no
// pass and the call returns false: the pass would leave the output as it
// was and report success.
//
// Threads: the thread whose context is current (the main thread for the
// filters).
#include <optional>

#include "filters/kernels/PerVoxelOperator.h"
#include "filters/kernels/PerVoxelSources.h"
#include "volume/data/BasicVolumeTexture.h"

// False, writing nothing, for a missing volume, an input no image reads,
// an output that is not R32F of the (first) input's size, or a program that
// did not link.
bool ComputePerVoxel1(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& output,
                      PerVoxelOperator code);
bool ComputePerVoxel1Arg(const BasicVolumeTexture::Pointer& input, float argument,
                         const BasicVolumeTexture::Pointer& output, PerVoxelOperator code);
// B is the second volume's voxel at the first's voxel p: s = (p + 0.5) /
// size1, t = (Alignment x (s, 1)).xyz, q = floor(t x size2) (q = p for
// equal grids not moved), 0 when q lies outside the second volume;
// Alignment as TextureAlignment gives it.
bool ComputePerVoxel2(const BasicVolumeTexture::Pointer& first, const BasicVolumeTexture::Pointer& second,
                      const BasicVolumeTexture::Pointer& output, PerVoxelOperator code);

// The source a run over these inputs compiles: the operator's function
// composed into the kernel, each input image declared with the qualifier of
// its volume's data texture (second only for TwoTextures). Empty when an
// input's texture is missing or of a format no image reads.
String PerVoxelSourceFor(PerVoxelKernel kernel, PerVoxelOperator code, const BasicVolumeTexture& first,
                         const BasicVolumeTexture* second = nullptr);

// While one lives, the computations compose `functionName` in place of the
// operator's function: tests make a program that does not link this way.
// One at a time, on the computing thread.
class ScopedPerVoxelFunctionName {
public:
    explicit ScopedPerVoxelFunctionName(String functionName);
    ~ScopedPerVoxelFunctionName();
    ScopedPerVoxelFunctionName(const ScopedPerVoxelFunctionName&) = delete;
    ScopedPerVoxelFunctionName& operator=(const ScopedPerVoxelFunctionName&) = delete;
};
