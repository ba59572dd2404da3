#pragma once
// Facts about GL pixel types, formats and internal formats, and queries of a
// texture's level 0. Shared by the texture uploads, the volume code and the
// image filters, so that every byte count in the program is computed alike.
#include <GL/glew.h>

#include <array>

namespace GL {

// GL_MAX_TEXTURE_SIZE, queried on the first call that finds no cached value
// (a call without a current context caches nothing).
int GetMaxTextureSize();
// GL_MAX_3D_TEXTURE_SIZE, cached the same way. Drivers allow 3D textures far
// smaller than 2D ones (Mesa: 2048 against 16384).
int GetMax3DTextureSize();

// Bytes of one component of the pixel type; -1 for a type not known here.
int BytesPerComponent(GLenum pixelType);
// Components of a pixel format or internal format; 0 for one not known here.
int ComponentCount(GLenum format);
// GL_RED, GL_RG, GL_RGB, GL_RGBA for 1 to 4 components, else 0.
GLenum BaseFormatForComponents(int components);
// GL_RED_INTEGER ... GL_RGBA_INTEGER for 1 to 4 components, else 0.
GLenum IntegerFormatForComponents(int components);
GLenum BaseFormatFor(GLenum internalFormat);
// The pixel type the driver prefers for reading the internal format back;
// GL_BYTE when it does not say.
GLenum PreferredPixelType(GLenum target, GLenum internalFormat);
bool IsColorRenderable(GLenum target, GLenum internalFormat);
bool IsDepthRenderable(GLenum target, GLenum internalFormat);
bool IsIntegerFormat(GLenum format);

// 0 where the driver does not answer (Mesa's compatibility contexts).
GLenum GetTextureTarget(GLuint texture);
GLenum GetTextureInternalFormat(GLuint texture);
// Width, height and depth of level 0; zeros for a texture without storage.
std::array<int, 3> GetTextureSize(GLuint texture);
int GetTextureComponentCount(GLuint texture);

}  // namespace GL
