#pragma once
// What the texture viewer asks the driver about a texture name: whether it
// names a texture the driver keeps resident, its level-0 size and internal
// format, its target and how its format may be shown, and the texts the
// viewer's list and title make of them. Textures are found by probing
// names, so these work on any texture of the shared contexts, not only on
// those the texture registry made. Main thread, render context current.
#include <GL/glew.h>

#include "foundation/text/String.h"

enum class TextureResidency { NotATexture, NotResident, Resident };

struct TextureFacts {
    int width = 0;
    int height = 0;
    int depth = 0;
    GLenum internalFormat = 0;
};

// How a format can be drawn and read back.
struct FormatClass {
    bool colourRenderable = false;
    bool depthRenderable = false;
    bool integer = false;
};

TextureResidency ProbeTexture(GLuint name);
// How a texture's residency is asked, glAreTexturesResident unless another
// answer is put in. Drivers of today keep every texture resident (Mesa says
// yes for any texture), so tests put in an answer to reach the other case;
// null goes back to the driver's.
using ResidencyQuery = bool (*)(GLuint texture);
void SetResidencyQuery(ResidencyQuery query);
bool IsResidentTexture(GLuint name);
TextureFacts QueryTextureFacts(GLuint name);
FormatClass ClassifyFormat(GLenum target, GLenum internalFormat);

// The target the texture was made with, GL_TEXTURE_2D when none is found.
// The driver is not asked for GL_TEXTURE_TARGET: a compatibility context of
// Mesa does not answer it and flags an error instead. The texture is bound
// to texture unit 0 (made active) and stays bound there.
GLenum BindAndFindTextureTarget(GLuint name);

// "0x" and eight lower-case hexadecimal digits.
String FormatHexadecimal(GLenum value);
// "<name> = <w>x<h>x<d>@<components>, 0x<format>": a row of the list.
String ListText(GLuint name, const TextureFacts& facts);
// "<id text> = <w>x<h>x<d> w/ <components> channels, format: 0x<format>".
String TitleText(const String& idText, const TextureFacts& facts);
