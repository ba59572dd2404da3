#pragma once
// The GLSL image format qualifier that matches a texture's internal format.
// An image must be declared with the format its texture is bound with:
// reading a half-float texture through an "r32f" image is undefined, so
// kernels that accept several formats are built once per qualifier.
#include <GL/glew.h>

namespace GL {

struct ImageFormat {
    // "r32f", "r16f", "rgba8", ...; null for a format no kernel reads.
    const char* qualifier = nullptr;
    int channels = 0;
};

// The float and normalised formats of one, two and four channels; an empty
// ImageFormat for any other (integer, depth, three-channel formats).
ImageFormat ImageFormatOf(GLenum internalFormat);

}  // namespace GL
