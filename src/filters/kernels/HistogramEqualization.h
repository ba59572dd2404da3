#pragma once
// Histogram equalisation of a scalar volume on the graphics card: each voxel
// becomes the fraction of voxels at or below its bin, stretched so that the
// lowest occupied bin maps to 0 (when bin 0 is empty) and the highest to 1.
// The table (one entry per bin) lives in the texture manager under the
// input's name + " 1D Histogram" and is reused by the next equalisation of
// a volume of that name.
//
// Threads: the thread whose context is current (the main thread for the
// filters), or a filter run's own thread: the histogram and the table are
// then one main-thread step, the lookup goes in slabs (RunKernel).
#include <vector>

#include "filters/kernels/KernelVariants.h"
#include "volume/data/BasicVolumeTexture.h"

// The lookup kernel ("Histogram::Equalization"), one program per input
// format, made on the first call and kept for the process.
KernelVariants& MakeEqualizationProgram();

// The equalisation table of a histogram list (four floats per bin): the
// cumulative histogram, stretched per channel. A channel whose voxels all
// lie in one bin has nothing to stretch and keeps its cumulative steps of
// 0 and 1.
std::vector<float> EqualizationTable(const std::vector<float>& histogram);

// The name of the table texture of a volume of that name.
String EqualizationTableName(const String& volumeName);

// output (R32F, the input's size) := the input's voxels looked up in the
// table of the input's histogram. Refreshes the input's own histogram too.
// False for a missing volume, an input that is not one channel or whose
// format no image reads, an empty histogram, a table that cannot be
// uploaded or a program that did not link.
bool ComputeHistogramEqualization(KernelVariants& program, const BasicVolumeTexture::Pointer& input,
                                  const BasicVolumeTexture::Pointer& output);
