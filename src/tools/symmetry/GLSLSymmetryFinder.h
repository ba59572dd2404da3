#pragma once
// The symmetry finder's view: an orthographic ray march through a
// single-channel volume from a direction (θ, φ), one ray per pixel of a
// four-channel float picture, half a world unit per pixel, centred on the
// volume. Each pixel gets depth statistics of the samples above 0.15 along
// its ray, as fractions of the ray's length M = 2 × camera distance:
//   (|central|, weighted depth, average value, 1) with
//   weighted = Σ depth·value / Σ value / M, central = (last − first) / 2 − weighted
// where first and last are the depths of the first and last such sample.
// A ray that meets no such sample holds (0, 0, 0, 1): its statistics would
// divide zero by zero, and a not-a-number there would reach the histogram
// and the sums taken of the view.
//
// Threads: made and used on a thread with a current context (the main
// thread); the program's uniforms are shared, so calls must not overlap.
#include <GL/glew.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "filters/kernels/KernelVariants.h"

class GLSLSymmetryFinder {
public:
    // Builds "Symmetry Calc" for 32-bit float volumes; other single-channel
    // formats get their own program on first use.
    GLSLSymmetryFinder();

    // Renders the view of `volume` (a 3D texture) from `direction` (θ, φ)
    // into `output` (a GL_RGBA32F 2D texture; its size is the view's).
    // False, drawing nothing, for a texture 0, an empty dimension of either
    // texture, another output format, or a volume format no kernel reads.
    bool Render(GLuint volume, GLuint output, const glm::vec2& direction, const glm::vec3& spacing);

    // The camera distance the kernel is given: |spacing| × |dimensions| / 1.5.
    static float CameraDistance(const glm::vec3& spacing, const glm::ivec3& dimensions);

private:
    KernelVariants programs_;
};
