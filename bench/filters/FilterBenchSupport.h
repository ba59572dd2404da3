#pragma once
// What the filter benchmarks share: the thread count that llvmpipe and ITK
// both use (LP_NUM_THREADS, else the processors), and a ball volume.
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "support/ProcessorLoop.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace filterbench {

inline unsigned Threads() { return benchsupport::LoopThreads(); }

inline std::string Label() { return benchsupport::ThreadsLabel(); }

// A smooth ball: 1 inside a third of the side, falling to 0 over a few voxels.
inline float Ball(int side, int x, int y, int z) {
    const float c = float(side) / 2.0f;
    const float r = glm::length(glm::vec3(float(x) - c, float(y) - c, float(z) - c));
    return std::clamp((float(side) / 3.0f - r) / 4.0f + 0.5f, 0.0f, 1.0f);
}

// A hard ball: 1 inside a third of the side, 0 outside. Its gradient
// lengths vary around the surface with the voxel grid, so its suppressed
// edges hold seeds and values in between.
inline float HardBall(int side, int x, int y, int z) {
    const float c = float(side) / 2.0f;
    return glm::length(glm::vec3(float(x) - c, float(y) - c, float(z) - c)) < float(side) / 3.0f ? 1.0f : 0.0f;
}

// The smooth ball as a float ITK image of side³ voxels (Image is
// itk::Image<float, 3>; a template, so this header needs no ITK).
template <class Image>
typename Image::Pointer BallImage(int side) {
    auto image = Image::New();
    typename Image::RegionType region;
    region.SetSize({std::size_t(side), std::size_t(side), std::size_t(side)});
    image->SetRegions(region);
    image->Allocate();
    float* out = image->GetBufferPointer();
    for (int z = 0; z < side; ++z)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) *out++ = Ball(side, x, y, z);
    return image;
}

}  // namespace filterbench
