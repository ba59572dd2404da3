#include "gl/compute/ImageFormat.h"

namespace GL {

const char* ImageFormatQualifier(GLenum internalFormat) {
    switch (internalFormat) {
        case GL_R32F: return "r32f";
        case GL_RG32F: return "rg32f";
        case GL_RGBA32F: return "rgba32f";
        case GL_R16F: return "r16f";
        case GL_RG16F: return "rg16f";
        case GL_RGBA16F: return "rgba16f";
        case GL_R16: return "r16";
        case GL_RG16: return "rg16";
        case GL_RGBA16: return "rgba16";
        case GL_R8: return "r8";
        case GL_RG8: return "rg8";
        case GL_RGBA8: return "rgba8";
        default: return nullptr;
    }
}

}  // namespace GL
