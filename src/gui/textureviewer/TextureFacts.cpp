/*
 * Asks GL about a texture name and turns the answers into text. ProbeTexture is the test to make
 * first, because QueryTextureFacts does not itself check the name. The format it returns feeds
 * ClassifyFormat, and the whole set of facts feeds ListText and TitleText. The one piece of state
 * kept here is the replaceable residency query.
 */
#include "gui/textureviewer/TextureFacts.h"

#include <array>
#include <atomic>
#include <utility>

#include "gl/textures/GLFormats.h"

namespace {

// Every target a texture can have, with the binding that shows a texture
// bound to it.
constexpr std::array<std::pair<GLenum, GLenum>, 11> TargetBindings = {{
    {GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D},
    {GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_BINDING_2D_MULTISAMPLE},
    {GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D},
    {GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D},
    {GL_TEXTURE_1D_ARRAY, GL_TEXTURE_BINDING_1D_ARRAY},
    {GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY},
    {GL_TEXTURE_2D_MULTISAMPLE_ARRAY, GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY},
    {GL_TEXTURE_RECTANGLE, GL_TEXTURE_BINDING_RECTANGLE},
    {GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP},
    {GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_BINDING_CUBE_MAP_ARRAY},
    {GL_TEXTURE_BUFFER, GL_TEXTURE_BINDING_BUFFER},
}};

bool DriverSaysResident(GLuint texture) {
    GLboolean resident = GL_FALSE;
    // The return value is the answer: when the texture is resident GL returns GL_TRUE and leaves
    // the array unwritten, so `resident` would still read GL_FALSE.
    return glAreTexturesResident(1, &texture, &resident) == GL_TRUE;
}

std::atomic<ResidencyQuery> residencyQuery{nullptr};

}  // namespace

void SetResidencyQuery(ResidencyQuery query) { residencyQuery = query; }

TextureResidency ProbeTexture(GLuint name) {
    // glAreTexturesResident flags an error for a name that is no texture,
    // so it is asked only about textures.
    if (name == 0 || !glIsTexture(name)) return TextureResidency::NotATexture;
    // Loaded once, so the pointer tested for null is the one called even if SetResidencyQuery runs
    // in between.
    const ResidencyQuery query = residencyQuery;
    return (query ? query : DriverSaysResident)(name) ? TextureResidency::Resident : TextureResidency::NotResident;
}

bool IsResidentTexture(GLuint name) { return ProbeTexture(name) == TextureResidency::Resident; }

TextureFacts QueryTextureFacts(GLuint name) {
    const std::array<int, 3> size = GL::GetTextureSize(name);
    return {size[0], size[1], size[2], GL::GetTextureInternalFormat(name)};
}

FormatClass ClassifyFormat(GLenum target, GLenum internalFormat) {
    return {GL::IsColorRenderable(target, internalFormat), GL::IsDepthRenderable(target, internalFormat),
            GL::IsIntegerFormat(internalFormat)};
}

GLenum BindAndFindTextureTarget(GLuint name) {
    // The binding queries below report on the active unit, so unit 0 must be active for them to
    // see this bind.
    glActiveTexture(GL_TEXTURE0);
    // Binds to the texture's own target without being told which, so the loop can look for the
    // binding that now holds the name. Name 0 clears the unit's bindings and therefore matches the
    // first row, GL_TEXTURE_2D.
    glBindTextureUnit(0, name);
    for (const auto& [target, binding] : TargetBindings) {
        GLint bound = 0;
        glGetIntegerv(binding, &bound);
        if (GLuint(bound) == name) return target;
    }
    return GL_TEXTURE_2D;
}

String FormatHexadecimal(GLenum value) { return String::Format("0x%08x", unsigned(value)); }

// Texture 5 at 256x128x1 in GL_RGBA8 gives "5 = 256x128x1@4, 0x00008058".
String ListText(GLuint name, const TextureFacts& facts) {
    return String(unsigned(name)) + " = " + String(facts.width) + "x" + String(facts.height) + "x" +
           String(facts.depth) + "@" + String(GL::ComponentCount(facts.internalFormat)) + ", " +
           FormatHexadecimal(facts.internalFormat);
}

String TitleText(const String& idText, const TextureFacts& facts) {
    return idText + " = " + String(facts.width) + "x" + String(facts.height) + "x" + String(facts.depth) +
           " w/ " + String(GL::ComponentCount(facts.internalFormat)) + " channels, format: " +
           FormatHexadecimal(facts.internalFormat);
}
