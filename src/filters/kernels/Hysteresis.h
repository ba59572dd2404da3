#pragma once
// Hysteresis thresholding as passes on the card: each pass sets a voxel
// above the upper threshold to 1, one below the lower threshold to 0, one
// in between to 1 when any of its 27 neighbours (itself included) is above
// the upper threshold, and leaves the rest. The passes alternate between a
// working copy of the input and the result; the result keeps N passes for
// an odd count N and N - 1 for an even one.
//
// The usual thresholds (0 < lower, upper < 1) give the passes' result by
// breadth-first growth on the processor, one read-back and one upload: a
// scan's edges need hundreds of passes, each a full dispatch, which would
// hold the frame for minutes. Other thresholds run the passes, which stop
// early once one of them changes nothing: every later pass would write the
// same values. A changed-voxel counter is read every few passes.
//
// Threads: the thread whose context is current (the main thread for the
// filters), or a filter run's own thread: the read-back and the upload of
// the growth then go in slabs of slices and the passes in slabs (RunKernel),
// each a main-thread step, the growth itself on the run's thread.
#include <memory>

#include "volume/data/BasicVolumeTexture.h"

class glComputeShader;

// The pass kernel ("Thresholding::Hysteresis"), made on the first call and
// kept for the process.
const glComputeShader* MakeHysteresisProgram();

// Passes of the program over a working copy of input (filled on the card
// from input's data texture, in its format) into output (R32F, the input's
// size). False, changing nothing, for a missing volume, a count below 1,
// sizes that differ, a program that did not link or a working copy that
// cannot be made. passesRun, when given, receives the passes dispatched or
// the layers the growth added.
bool ComputeHysteresis(const glComputeShader* program, const BasicVolumeTexture::Pointer& input,
                       const BasicVolumeTexture::Pointer& output, int iterations, float upperThreshold,
                       float lowerThreshold, int* passesRun = nullptr);

// How many passes a count keeps: N for an odd N, N - 1 for an even one, 0
// below 1.
int HysteresisPassesKept(int iterations);
