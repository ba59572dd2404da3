#pragma once
// Gradient vector flow on the card: the Sobel gradient field G of a
// one-channel volume diffused into a smooth field that still follows
// strong edges. Each pass stores, per voxel,
//   v' = v + mu * laplacian(v) - |g|^2 (v - g)
// with the laplacian over the six face neighbours (outside reads 0), and
// its length as the fourth channel. G is the data term of every pass; the
// passes alternate between a working field W, which starts as G, and the
// output, which keeps N passes for an odd count N and N - 1 for an even
// one. The scheme is explicit: it is stable only for mu up to 1/6 and
// |g|^2 up to 1.
//
// G and W are scratch volumes with names of their own, so a live
// "Gradients" result of the same input keeps its texture and G gets one.
//
// Threads: the thread whose context is current (the main thread for the
// alignment tools), or a filter run's own thread, where each GL step and
// each pass is a step on the main thread (RunPassesInFrames): frames are
// drawn between the passes.
#include <cstdint>

#include "volume/data/BasicVolumeTexture.h"

class glComputeShader;

// The pass kernel ("GLSLGradient::GradientVectorFlow"), made on the first
// call and kept for the process.
const glComputeShader* MakeGradientVectorFlowProgram();

// output (RGBA32F, the input's size) := the flow of input after the kept
// passes, the Sobel pass made by a GLSLGradient of this call. False for a
// missing volume, a count below 1 (no pass would run), sizes that differ,
// an output that is not RGBA32F, a failed Sobel pass, scratch fields that
// cannot be made or a program that did not link.
bool ComputeGradientVectorFlow(const glComputeShader* program, const BasicVolumeTexture::Pointer& input,
                               const BasicVolumeTexture::Pointer& output, std::int64_t iterations, float mu);
