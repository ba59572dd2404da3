#pragma once
// Volumes for the kernel tests: voxels given per position, their textures
// made (so their values live on the card), and data textures read back.
#include <GL/glew.h>

#include <glm/vec3.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "volume/data/BasicVolumeTexture.h"
#include "volume/data/SeriesVolume.h"

namespace kerneltest {

inline std::size_t IndexOf(const glm::ivec3& d, int x, int y, int z) {
    return (std::size_t(z) * std::size_t(d.y) + std::size_t(y)) * std::size_t(d.x) + std::size_t(x);
}

// A one-channel volume of that data format (R32F or R16F) whose voxel at
// (x, y, z) is value(x, y, z), its textures made. Not in any set.
inline BasicVolumeTexture::Pointer ScalarVolume(const char* name, glm::ivec3 d,
                                                const std::function<float(int, int, int)>& value,
                                                GLenum format = GL_R32F) {
    auto volume = std::make_shared<SeriesVolume>("");
    volume->name = name;
    volume->dimensions = d;
    volume->spacing = {1.0, 1.0, 1.0};
    volume->pixelType = GL_FLOAT;
    volume->pixelFormat = GL_RED;
    volume->internalFormat = format;
    volume->levelCount = 1;
    volume->voxels.assign(std::size_t(d.x) * std::size_t(d.y) * std::size_t(d.z), 0.0f);
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x) volume->voxels[IndexOf(d, x, y, z)] = value(x, y, z);
    volume->CreateGLTextures();
    return volume;
}

// A four-channel RGBA32F volume of the given (x, y, z, w) per voxel.
inline BasicVolumeTexture::Pointer VectorVolume(const char* name, glm::ivec3 d,
                                                const std::function<glm::vec4(int, int, int)>& value) {
    auto volume = std::make_shared<SeriesVolume>("");
    volume->name = name;
    volume->dimensions = d;
    volume->spacing = {1.0, 1.0, 1.0};
    volume->pixelType = GL_FLOAT;
    volume->pixelFormat = GL_RGBA;
    volume->internalFormat = GL_RGBA32F;
    volume->levelCount = 1;
    volume->programIndex = BasicVolumeTexture::MultiComponentProgram;
    volume->voxels.assign(std::size_t(d.x) * std::size_t(d.y) * std::size_t(d.z) * 4, 0.0f);
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x) {
                const glm::vec4 v = value(x, y, z);
                for (int c = 0; c < 4; ++c) volume->voxels[IndexOf(d, x, y, z) * 4 + std::size_t(c)] = v[c];
            }
    volume->CreateGLTextures();
    return volume;
}

// An empty result of that format and size (MakeDerived without voxels).
inline BasicVolumeTexture::Pointer EmptyLike(const BasicVolumeTexture::Pointer& input, const char* suffix,
                                             GLenum format) {
    auto result = input->MakeDerived(suffix, format, false);
    result->CreateGLTextures();
    return result;
}

// The data texture's level 0 as floats of `channels` components.
inline std::vector<float> ReadTexture(GLuint texture, glm::ivec3 d, int channels) {
    std::vector<float> values(std::size_t(d.x) * std::size_t(d.y) * std::size_t(d.z) * std::size_t(channels),
                              -12345.0f);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glGetTextureImage(texture, 0, channels == 1 ? GL_RED : GL_RGBA, GL_FLOAT,
                      GLsizei(values.size() * sizeof(float)), values.data());
    return values;
}

inline std::vector<float> ReadVolume(const BasicVolumeTexture::Pointer& volume, int channels) {
    return ReadTexture(volume->GetTextureId(), volume->dimensions, channels);
}

}  // namespace kerneltest
