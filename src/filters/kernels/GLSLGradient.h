#pragma once
// The gradient kernels of one-channel volumes: central differences and a
// 3 x 3 x 3 Sobel kernel, each writing (x, y, z, length) into an RGBA32F
// volume, and the magnitude kernel that takes the length channel back out
// into an R32F volume.
//
// Central differences point towards decreasing values (factor -0.5), the
// Sobel kernel towards increasing ones at twice the length: both as their
// users expect. Neighbours outside the volume read 0, so the faces of a
// constant volume get gradients.
//
// Threads: the thread whose context is current (the main thread for the
// filters); an instance is used by one thread at a time.
#include <array>
#include <memory>

#include "filters/kernels/KernelVariants.h"
#include "volume/data/BasicVolumeTexture.h"

class GLSLGradient {
public:
    static constexpr const char* CentralDifferencesLabel = "GLSLGradient::GradientCentralDifferences";
    static constexpr const char* SobelLabel = "GLSLGradient::GradientSobel";
    // Entry 9k + 3j + i, three floats each, weighs the neighbour at offset
    // (i - 1, j - 1, k - 1): the derivative (-1, 0, 1) along one axis,
    // smoothed by (1, 2, 1) along the other two.
    static const std::array<float, 81>& SobelTable();
    static constexpr float SobelScaling = 0.0625f;

    // Builds both programs for R32F inputs, central differences first.
    GLSLGradient();
    ~GLSLGradient();
    GLSLGradient(const GLSLGradient&) = delete;
    GLSLGradient& operator=(const GLSLGradient&) = delete;

    // The process-wide instance, made on the first call.
    static GLSLGradient& Instance();

    // output (RGBA32F, the input's size) := the gradient of input's data
    // texture, read in its own format. False, changing nothing, for a
    // missing volume, sizes that differ, an input that is not one channel
    // of a format an image reads, or a program that did not link.
    bool RunCentralDifferences(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& output);
    bool RunSobel(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& output);

private:
    KernelVariants centralDifferences_;
    KernelVariants sobel_;
};

// RunCentralDifferences on the process-wide instance.
bool ComputeGradientCentralDifferences(const BasicVolumeTexture::Pointer& input,
                                       const BasicVolumeTexture::Pointer& output);

// The magnitude kernel ("GLSLGradient::GradientMagnitude"), made on the
// first call and kept for the process.
KernelVariants& MakeGradientMagnitudeProgram();
// output (R32F) := the fourth channel of input (four channels). False as
// the gradients are.
bool ComputeGradientMagnitude(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& output);
