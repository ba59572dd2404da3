/*
 * Looks up the GLSL qualifier and channel count from which GLSLHistogram generates its counting
 * kernels and names their labels.
 */
#include "gl/compute/ImageFormat.h"

namespace GL {

ImageFormat ImageFormatOf(GLenum internalFormat) {
    switch (internalFormat) {
        case GL_R32F: return {"r32f", 1};
        case GL_RG32F: return {"rg32f", 2};
        case GL_RGBA32F: return {"rgba32f", 4};
        case GL_R16F: return {"r16f", 1};
        case GL_RG16F: return {"rg16f", 2};
        case GL_RGBA16F: return {"rgba16f", 4};
        case GL_R16: return {"r16", 1};
        case GL_RG16: return {"rg16", 2};
        case GL_RGBA16: return {"rgba16", 4};
        case GL_R8: return {"r8", 1};
        case GL_RG8: return {"rg8", 2};
        case GL_RGBA8: return {"rgba8", 4};
        // The null qualifier makes GLSLHistogram::CountingProgram return null, and Calculate then
        // returns false.
        default: return {};
    }
}

}  // namespace GL
