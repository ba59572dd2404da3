/*
 * Implements the blocks of a page: text lines, structure links, web links, pictures and rules.
 * Each constructor fixes the block's width and height, from the font or the available width, and
 * the label relies on them for stacking and hit testing. Draw reads the hovered flag that the
 * label's ray test sets, and OnClick tells the label whether the trigger press was used. The
 * drawing code with its own shader binds a program, records it in CurrentProgramId and resets both
 * to 0 afterwards.
 */
#include "vr/panels/BlockLabel3DBlocks.h"

#include <array>

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>

#include "foundation/text/Color.h"
#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/GLState.h"
#include "gui/fonts/Font.h"
#include "info/hypertext/PageRows.h"
#include "platform/system/OpenWithShell.h"
#include "vr/controls/Programs3D.h"
#include "vr/controls/VRSelection.h"
#include "volume/elements/Element.h"

namespace {

// Colour floats become bytes by times 255, truncated.
::Color ToBytes(const glm::vec4& c) {
    // Components must lie in 0..1, because converting a float outside the byte's range is
    // undefined. Truncation turns 0.5 into 127, from 127.5.
    return ::Color(std::uint8_t(c.r * 255.0f), std::uint8_t(c.g * 255.0f), std::uint8_t(c.b * 255.0f),
                   std::uint8_t(c.a * 255.0f));
}

glm::vec4 FromBytes(const ::Color& c) { return glm::vec4(c.r, c.g, c.b, c.a) / 255.0f; }

void DrawLine(Font& font, const glm::vec4& position, const String& text, const glm::vec4& colour) {
    font.DrawText(ToBytes(colour), position.x, position.y, text);
}

}  // namespace

glm::vec4 BlockLinkIdleColor() { return FromBytes(::Color(127, 127, 255, 255)); }

// Default for blocks that are not links: false leaves the press unused, so the label goes on to
// check the touchpad.
bool BlockLabel3D::MessageBlock::OnClick() { return false; }

BlockLabel3D::StringBlock::StringBlock(const Font& font, String value) : text(std::move(value)) {
    // Measures the member, since the parameter has been moved from by now. The size is not updated
    // later, so drawing needs the same font.
    width = float(font.GetTextWidth(text));
    height = float(font.GetLineHeight());
}

void BlockLabel3D::StringBlock::Draw(Font& font, const glm::vec4& position, const glm::vec4& textColor,
                                     const glm::vec4& linkColor) {
    DrawLine(font, position, text, hovered ? linkColor : textColor);
}

BlockLabel3D::UIDBlock::UIDBlock(const Font& font, String shown, std::int32_t structure)
    : display(std::move(shown)), uid(structure) {
    width = float(font.GetTextWidth(display));
    height = float(font.GetLineHeight());
}

bool BlockLabel3D::UIDBlock::OnClick() {
    SelectVRElement(uid);
    // True even if the uid no longer names a structure, so the held trigger stays taken.
    return true;
}

// The order of the tests is the priority: hovering wins over the structure's own colour when it is
// shown on either side, and that wins over the white of a highlighted one. The structure is looked
// up at every draw, so the link follows changes of state and falls back to the idle colour once
// the structure is gone.
glm::vec4 BlockLabel3D::UIDBlock::CurrentColor(const glm::vec4& linkColor) const {
    if (hovered) return linkColor;
    const Element* structure = Element::Find(uid);
    if (!structure) return BlockLinkIdleColor();
    if (structure->shownLeft || structure->shownRight) return FromBytes(structure->GetColor());
    if (structure->highlighted) return glm::vec4(1.0f);
    return BlockLinkIdleColor();
}

void BlockLabel3D::UIDBlock::Draw(Font& font, const glm::vec4& position, const glm::vec4&,
                                  const glm::vec4& linkColor) {
    DrawLine(font, position, display, CurrentColor(linkColor));
}

BlockLabel3D::URLBlock::URLBlock(const Font& font, String shown, String target)
    : display(std::move(shown)), address(std::move(target)) {
    width = float(font.GetTextWidth(display));
    height = float(font.GetLineHeight());
}

bool BlockLabel3D::URLBlock::OnClick() {
    // Pages come from relay servers: the opener would run local programs,
    // files and script addresses with the user's rights.
    if (IsWebAddress(address)) platform::OpenWithShell(address);
    return true;
}

void BlockLabel3D::URLBlock::Draw(Font& font, const glm::vec4& position, const glm::vec4&,
                                  const glm::vec4& linkColor) {
    DrawLine(font, position, display, hovered ? linkColor : BlockLinkIdleColor());
}

BlockLabel3D::PICBlock::PICBlock(std::unique_ptr<TextureHandle> picture, String file, float availableWidth)
    : path(std::move(file)), picture_(std::move(picture)) {
    width = availableWidth;
    // Reads the member because the parameter is already empty. For an available width of 400, a
    // picture of 800 by 600 becomes 400 * 600 / 800 = 300 high. The handle must be non-null and
    // its width non-zero, which LoadPagePicture checks.
    height = availableWidth * float(picture_->GetHeight()) / float(picture_->GetWidth());
}

BlockLabel3D::PICBlock::~PICBlock() { TextureManager::Instance().Release(picture_); }

void BlockLabel3D::PICBlock::Draw(Font&, const glm::vec4& position, const glm::vec4&, const glm::vec4&) {
    const std::shared_ptr<glShader> program = TexturedQuadProgram();
    if (!program || !picture_) return;
    const float x = position.x, y = position.y;
    // Bottom left, bottom right, top left, top right in the content frame,
    // whose y runs downward: the picture stands upright.
    const std::array<glm::vec4, 4> vertices = {glm::vec4(x, y + height, 0.0f, 1.0f),
                                               glm::vec4(x + width, y + height, 0.0f, 1.0f),
                                               glm::vec4(x, y, 0.0f, 1.0f), glm::vec4(x + width, y, 0.0f, 1.0f)};
    const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture_->GetId());
    glUseProgram(program->GetProgram());
    CurrentProgramId = program->GetProgram();
    // The corners go in as four consecutive vec4 uniforms from location 0, not as vertex
    // attributes. Their order suits a triangle strip; swapping two of them would fold the quad.
    glUniform4fv(0, 4, glm::value_ptr(vertices[0]));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glUseProgram(0);
    CurrentProgramId = 0;
}

BlockLabel3D::HRBlock::HRBlock(const Font& font, float availableWidth) {
    width = availableWidth;
    height = float(font.GetLineHeight());
}

void BlockLabel3D::HRBlock::Draw(Font& font, const glm::vec4& position, const glm::vec4& textColor,
                                 const glm::vec4&) {
    const std::shared_ptr<glShader> program = LineProgram();
    // Without a linked program only the line is left out; the dashes below are still drawn.
    if (program && program->IsLinked()) {
        // Across the block's own width, from its left edge.
        const std::array<glm::vec4, 2> points = {glm::vec4(position.x, position.y + height, 0.0f, 1.0f),
                                                 glm::vec4(position.x + width, position.y + height, 0.0f, 1.0f)};
        glUseProgram(program->GetProgram());
        CurrentProgramId = program->GetProgram();
        glUniform4fv(0, 2, glm::value_ptr(points[0]));
        glUniform4f(4, 1.0f, 1.0f, 1.0f, 1.0f);
        glDrawArrays(GL_LINES, 0, 2);
        // Unbound before the text call below, so that the dashes are not drawn with the line
        // program.
        glUseProgram(0);
        CurrentProgramId = 0;
    }
    DrawLine(font, position, "- - -", textColor);
}
