#include "filters/kernels/AlignmentUniform.h"

#include <glm/matrix.hpp>

#include <cmath>

#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/MultiVolumeSlices.h"

glm::dmat4 TextureAlignment(const BasicVolumeTexture& first, const BasicVolumeTexture& second) {
    return second.GetTextureMatrix() * glm::inverse(first.GetTextureMatrix());
}

glm::dmat4 SnappedToIdentity(const glm::dmat4& alignment) {
    // M x M^-1 of one volume, or of two on one grid, comes out a few ulp off
    // the identity; the kernels map equal grids by integers only when the
    // uploaded matrix is exactly the identity.
    constexpr double tolerance = 1e-9;
    const glm::dmat4 identity(1.0);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (std::abs(alignment[column][row] - identity[column][row]) > tolerance) return alignment;
    return identity;
}

void SetAlignmentUniform(GLuint program, const char* uniform, const BasicVolumeTexture& first,
                         const BasicVolumeTexture& second) {
    SetUniformMatrix4d(glGetUniformLocation(program, uniform), SnappedToIdentity(TextureAlignment(first, second)));
}
