#pragma once
// The alignment of two volumes as the kernels that sample one volume at the
// voxels of another need it: normalised texture coordinates of the first
// mapped to those of the second, M(second) x M(first)^-1 with M the
// volume's texture matrix. Computed in doubles, narrowed only on upload.
#include <GL/glew.h>

#include <glm/mat4x4.hpp>

class BasicVolumeTexture;

// M(second) x M(first)^-1, M being GetTextureMatrix; each matrix copied
// under its volume's lock.
glm::dmat4 TextureAlignment(const BasicVolumeTexture& first, const BasicVolumeTexture& second);

// Within 1e-9 of the identity in every element, the identity itself;
// otherwise the alignment unchanged.
glm::dmat4 SnappedToIdentity(const glm::dmat4& alignment);

// The alignment of the two volumes (SnappedToIdentity) into the mat4
// uniform of that name of the program in use: floats, column-major, not
// transposed.
void SetAlignmentUniform(GLuint program, const char* uniform, const BasicVolumeTexture& first,
                         const BasicVolumeTexture& second);
