#pragma once
// The GLSL image format qualifier that matches a texture's internal format.
// An image must be declared with the format its texture is bound with:
// reading a half-float texture through an "r32f" image is undefined, so
// kernels that accept several formats are built once per qualifier.
#include <GL/glew.h>

namespace GL {

// "r32f", "r16f", "rgba8", ... for the float and normalised formats of one,
// two and four components; null for any other.
const char* ImageFormatQualifier(GLenum internalFormat);

}  // namespace GL
