/*
 * Answers questions about GL formats in two ways: from fixed tables, which need no context, and by
 * asking the driver, which needs a current one. The tables chain: an internal format becomes a
 * component count, and the count becomes a base or integer pixel format, with 0 passed along as
 * "unknown". The driver queries start from a preset value, so a call that writes nothing still
 * gives a defined answer. The only state kept is the two cached size limits.
 */
#include "gl/textures/GLFormats.h"

#include <atomic>

namespace GL {
namespace {

// Zero in the cache means "not known yet", so a query that leaves `queried` at 0 is repeated on
// the next call. Relaxed order is enough: threads that race here each store the limit they were
// given, and no other data is published through the cache.
int CachedLimit(std::atomic<int>& cache, GLenum name) {
    int value = cache.load(std::memory_order_relaxed);
    if (value == 0) {
        GLint queried = 0;
        glGetIntegerv(name, &queried);
        value = queried;
        cache.store(value, std::memory_order_relaxed);
    }
    return value;
}

// The count of 1 lets the driver write a single GLint, which is all `value` has room for. `preset`
// is what the caller gets when the query fails.
GLint InternalFormatQuery(GLenum target, GLenum internalFormat, GLenum name, GLint preset) {
    GLint value = preset;
    glGetInternalformativ(target, internalFormat, name, 1, &value);
    return value;
}

// Names the texture directly, so no binding is changed. The result is 0 when the call fails, which
// the callers pass on.
GLint TextureLevelParameter(GLuint texture, GLenum name) {
    GLint value = 0;
    glGetTextureLevelParameteriv(texture, 0, name, &value);
    return value;
}

}  // namespace

int GetMaxTextureSize() {
    // Each limit has its own static cache; sharing one would hand the 2D limit to callers asking
    // for the 3D one.
    static std::atomic<int> cache{0};
    return CachedLimit(cache, GL_MAX_TEXTURE_SIZE);
}

int GetMax3DTextureSize() {
    static std::atomic<int> cache{0};
    return CachedLimit(cache, GL_MAX_3D_TEXTURE_SIZE);
}

// A packed type holds a whole pixel, and its full size is returned: GL_UNSIGNED_SHORT_5_6_5 gives
// 2, the bytes of all three colours together. Multiplying that by ComponentCount(GL_RGB) would
// give 6 for a 2-byte pixel. The -1 must be tested for before the result enters a size
// computation.
int BytesPerComponent(GLenum pixelType) {
    switch (pixelType) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE:
        case GL_UNSIGNED_BYTE_3_3_2:
        case GL_UNSIGNED_BYTE_2_3_3_REV:
            return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
        case GL_2_BYTES:
        case GL_HALF_FLOAT:
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
        case GL_UNSIGNED_SHORT_5_6_5:
        case GL_UNSIGNED_SHORT_5_6_5_REV:
        case GL_UNSIGNED_SHORT_4_4_4_4_REV:
        case GL_UNSIGNED_SHORT_1_5_5_5_REV:
            return 2;
        case GL_3_BYTES:
            return 3;
        case GL_INT:
        case GL_UNSIGNED_INT:
        case GL_FLOAT:
        case GL_4_BYTES:
        case GL_FIXED:
        case GL_UNSIGNED_INT_8_8_8_8:
        case GL_UNSIGNED_INT_10_10_10_2:
        case GL_UNSIGNED_INT_8_8_8_8_REV:
        case GL_UNSIGNED_INT_2_10_10_10_REV:
        case GL_UNSIGNED_INT_24_8:
        case GL_UNSIGNED_INT_10F_11F_11F_REV:
        case GL_UNSIGNED_INT_5_9_9_9_REV:
        case GL_INT_2_10_10_10_REV:
        case GL_FLOAT_32_UNSIGNED_INT_24_8_REV:
            return 4;
        case GL_DOUBLE:
            return 8;
        default:
            return -1;
    }
}

// Takes pixel formats and sized internal formats alike, so it serves both an upload's format and
// the answer of GetTextureInternalFormat.
int ComponentCount(GLenum format) {
    switch (format) {
        case GL_COLOR_INDEX:
        case GL_STENCIL_INDEX:
        case GL_DEPTH_COMPONENT:
        case GL_RED:
        case GL_GREEN:
        case GL_BLUE:
        case GL_ALPHA:
        case GL_LUMINANCE:
        case GL_R:
        case GL_INTENSITY:
        case GL_R8:
        case GL_R16F:
        case GL_R32F:
        case GL_R8I:
        case GL_R8UI:
        case GL_R16I:
        case GL_R16UI:
        case GL_R32I:
        case GL_R32UI:
        case GL_RED_INTEGER:
        case GL_GREEN_INTEGER:
        case GL_BLUE_INTEGER:
        case GL_ALPHA_INTEGER:
            return 1;
        case GL_RG:
        case GL_RG8:
            return 2;
        case GL_RGB:
        case GL_RGB8:
        case GL_RGB10:
        case GL_RGB12:
        case GL_RGB16:
        case GL_RGB32F:
        case GL_RGB16F:
        case GL_RGB32UI:
        case GL_RGB16UI:
        case GL_RGB32I:
        case GL_RGB16I:
            return 3;
        case GL_RGBA:
        case GL_RGBA8:
        case GL_RGBA12:
        case GL_RGBA16:
        case GL_RGBA32F:
        case GL_RGBA16F:
        case GL_RGBA32UI:
        case GL_RGBA16UI:
        case GL_RGBA32I:
        case GL_RGBA16I:
            return 4;
        default:
            return 0;
    }
}

GLenum BaseFormatForComponents(int components) {
    switch (components) {
        case 1: return GL_RED;
        case 2: return GL_RG;
        case 3: return GL_RGB;
        case 4: return GL_RGBA;
        default: return 0;
    }
}

GLenum IntegerFormatForComponents(int components) {
    switch (components) {
        case 1: return GL_RED_INTEGER;
        case 2: return GL_RG_INTEGER;
        case 3: return GL_RGB_INTEGER;
        case 4: return GL_RGBA_INTEGER;
        default: return 0;
    }
}

// Goes through the component count and so drops the component type: GL_RGBA16F gives 4 and then
// GL_RGBA, while GL_R32UI gives GL_RED. Integer textures need IntegerFormatForComponents instead.
GLenum BaseFormatFor(GLenum internalFormat) {
    return BaseFormatForComponents(ComponentCount(internalFormat));
}

GLenum PreferredPixelType(GLenum target, GLenum internalFormat) {
    return GLenum(InternalFormatQuery(target, internalFormat, GL_TEXTURE_IMAGE_TYPE, GL_BYTE));
}

bool IsColorRenderable(GLenum target, GLenum internalFormat) {
    // The preset 0 makes an unanswered query read as "not renderable".
    return InternalFormatQuery(target, internalFormat, GL_COLOR_RENDERABLE, 0) == GL_TRUE;
}

bool IsDepthRenderable(GLenum target, GLenum internalFormat) {
    return InternalFormatQuery(target, internalFormat, GL_DEPTH_RENDERABLE, 0) == GL_TRUE;
}

bool IsIntegerFormat(GLenum format) {
    switch (format) {
        case GL_RG_INTEGER:
        case GL_R8I:
        case GL_R8UI:
        case GL_R16I:
        case GL_R16UI:
        case GL_R32I:
        case GL_R32UI:
        case GL_RGBA32UI:
        case GL_RGB32UI:
        case GL_RGBA16UI:
        case GL_RGB16UI:
        case GL_RGBA32I:
        case GL_RGB32I:
        case GL_RGBA16I:
        case GL_RGB16I:
        case GL_RED_INTEGER:
        case GL_GREEN_INTEGER:
        case GL_BLUE_INTEGER:
        case GL_ALPHA_INTEGER:
        case GL_RGB_INTEGER:
        case GL_RGBA_INTEGER:
            return true;
        default:
            return false;
    }
}

GLenum GetTextureTarget(GLuint texture) {
    GLint target = 0;
    glGetTextureParameteriv(texture, GL_TEXTURE_TARGET, &target);
    return GLenum(target);
}

GLenum GetTextureInternalFormat(GLuint texture) {
    return GLenum(TextureLevelParameter(texture, GL_TEXTURE_INTERNAL_FORMAT));
}

// Three separate queries, in the order width, height, depth.
std::array<int, 3> GetTextureSize(GLuint texture) {
    return {TextureLevelParameter(texture, GL_TEXTURE_WIDTH), TextureLevelParameter(texture, GL_TEXTURE_HEIGHT),
            TextureLevelParameter(texture, GL_TEXTURE_DEPTH)};
}

int GetTextureComponentCount(GLuint texture) {
    // An internal format of 0, from a failed query, matches no case in ComponentCount and gives 0.
    return ComponentCount(GetTextureInternalFormat(texture));
}

}  // namespace GL
