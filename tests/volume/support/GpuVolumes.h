#pragma once
// Volumes made for the GPU tests: voxels from a rule, a name no other volume
// of the run shares (texture names are made from it), and the CPU rules the
// kernels must agree with.
#include <GL/glew.h>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "volume/data/BasicVolumeTexture.h"

namespace testvolumes {

inline String UniqueName(const std::string& stem) {
    static std::atomic<int> counter{0};
    return String(stem + " " + std::to_string(counter++));
}

// voxel(i) for i in buffer order (x fastest), spacing 1, in internalFormat.
template <class VoxelOf>
BasicVolumeTexture::Pointer MakeVolume(const glm::ivec3& dimensions, GLenum internalFormat, VoxelOf voxel) {
    const String name = UniqueName("Test Volume");
    auto volume = std::make_shared<BasicVolumeTexture>(name);
    volume->name = name;
    volume->dimensions = dimensions;
    volume->spacing = glm::dvec3(1.0);
    volume->internalFormat = internalFormat;
    volume->AllocateVoxels();
    for (std::size_t i = 0; i < volume->voxels.size(); ++i) volume->voxels[i] = float(voxel(i));
    return volume;
}

// Random multiples of 1/1024 in [0, 1]: exact in half floats, so R16F and
// R32F textures hold the same values.
inline std::vector<float> RandomHalfExactValues(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> step(0, 1024);
    std::vector<float> values(count);
    for (float& v : values) v = float(step(generator)) / 1024.0f;
    return values;
}

inline std::size_t Index(const glm::ivec3& d, int x, int y, int z) {
    return std::size_t(x) + std::size_t(d.x) * (std::size_t(y) + std::size_t(d.y) * std::size_t(z));
}

// The 3D Sobel gradient (gx, gy, gz, length) scaled by 1/16, voxels outside
// the volume read as 0: what the gradient texture must hold.
inline std::vector<glm::vec4> CpuSobel(const std::vector<float>& voxels, const glm::ivec3& d) {
    const float derivative[3] = {-1.0f, 0.0f, 1.0f};
    const float smooth[3] = {1.0f, 2.0f, 1.0f};
    std::vector<glm::vec4> gradient(voxels.size());
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x) {
                glm::dvec3 g(0.0);
                for (int k = 0; k < 3; ++k)
                    for (int j = 0; j < 3; ++j)
                        for (int i = 0; i < 3; ++i) {
                            const int qx = x + i - 1, qy = y + j - 1, qz = z + k - 1;
                            if (qx < 0 || qy < 0 || qz < 0 || qx >= d.x || qy >= d.y || qz >= d.z) continue;
                            const double v = voxels[Index(d, qx, qy, qz)];
                            g.x += derivative[i] * smooth[j] * smooth[k] * v;
                            g.y += smooth[i] * derivative[j] * smooth[k] * v;
                            g.z += smooth[i] * smooth[j] * derivative[k] * v;
                        }
                g *= 0.0625;
                gradient[Index(d, x, y, z)] = glm::vec4(glm::vec3(g), float(glm::length(g)));
            }
    return gradient;
}

}  // namespace testvolumes
