#include "filters/kernels/AlignmentUniform.h"

#include <glm/matrix.hpp>

#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/MultiVolumeSlices.h"

glm::dmat4 TextureAlignment(const BasicVolumeTexture& first, const BasicVolumeTexture& second) {
    return second.GetTextureMatrix() * glm::inverse(first.GetTextureMatrix());
}

void SetAlignmentUniform(GLuint program, const char* uniform, const BasicVolumeTexture& first,
                         const BasicVolumeTexture& second) {
    SetUniformMatrix4d(glGetUniformLocation(program, uniform), TextureAlignment(first, second));
}
