/*
 * Reads level 0 back in one call and adds the floats up in double; a size, format or byte count
 * that cannot be read returns 0 before the read-back.
 */
#include "tools/symmetry/SumTextureValues.h"

#include <array>
#include <cstddef>
#include <limits>
#include <vector>

#include "gl/textures/GLFormats.h"

double SumTextureValues(GLuint texture) {
    if (texture == 0) return 0.0;
    const std::array<int, 3> size = GL::GetTextureSize(texture);
    const int components = GL::GetTextureComponentCount(texture);
    const GLenum format = GL::BaseFormatForComponents(components);
    if (size[0] <= 0 || size[1] <= 0 || size[2] <= 0 || format == 0) return 0.0;
    // Each factor is widened before multiplying: 2048 × 2048 × 512 texels of 4 channels are 2^33
    // values, more than an int holds.
    const std::size_t count = std::size_t(size[0]) * std::size_t(size[1]) * std::size_t(size[2]) * std::size_t(components);
    // One read-back: a level larger than one call can take is not summed.
    if (count > std::size_t(std::numeric_limits<GLsizei>::max()) / sizeof(float)) return 0.0;
    std::vector<float> values(count, 0.0f);
    glGetTextureImage(texture, 0, format, GL_FLOAT, GLsizei(values.size() * sizeof(float)), values.data());
    double total = 0.0;
    for (const float value : values) total += double(value);
    return total;
}
