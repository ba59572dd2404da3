/*
 * Draws one line of text in the middle of a panel, using a single factor from font units to metres
 * both to draw the text and to measure it.
 */
#include "vr/panels/Label3D.h"

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>

#include "foundation/text/Color.h"
#include "gl/window/GLState.h"
#include "gui/fonts/Font.h"

namespace {

// One typographic point in metres.
constexpr float kMetresPerPoint = 0.000352778f;

std::uint8_t ToByte(float value) { return std::uint8_t(value * 255.0f); }

}  // namespace

Label3D::Label3D(Control3D* parent, const glm::mat4& local) : Menu3D(parent, local) {}

float Label3D::MetresPerFontUnit() const { return kMetresPerPoint / TextScale; }

glm::vec4 Label3D::GetBorderColor() const { return glm::vec4(0.0f); }
glm::vec4 Label3D::GetFillColor() const { return glm::vec4(0.0f); }

glm::vec2 Label3D::GetTextSize() const {
    if (!TextFont) return glm::vec2(0.0f);
    const float k = MetresPerFontUnit();
    return glm::vec2(float(TextFont->GetTextWidth(Text)) * k, float(TextFont->GetLineHeight()) * k);
}

void Label3D::DrawContent(const glm::mat4& world) {
    if (!TextFont) return;
    const GL::MatrixGuard matrix;
    glMatrixMode(GL_MODELVIEW);
    glMultMatrixf(glm::value_ptr(world));
    const float k = MetresPerFontUnit();
    // The font's y axis runs downward.
    glScalef(k, -k, 1.0f);
    glTranslatef(0.0f, -float(TextFont->GetLineHeight()) / 2.0f, 0.001f);
    const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    // With depth writes on, the transparent parts of the glyph quads would hide what is drawn
    // behind them later.
    glDepthMask(GL_FALSE);
    TextFont->DrawTextCentered(::Color(ToByte(TextColor.r), ToByte(TextColor.g), ToByte(TextColor.b), ToByte(TextColor.a)),
                               0.0, 0.0, Text);
    glDepthMask(GL_TRUE);
}
