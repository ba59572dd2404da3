#pragma once
// One line of text centred on a panel, 1 mm in front of it. A plain label
// draws no panel of its own: both its colours are transparent.
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "foundation/text/String.h"
#include "vr/panels/Menu3D.h"

class Font;

class Label3D : public Menu3D {
public:
    Label3D(Control3D* parent, const glm::mat4& local);

    void DrawContent(const glm::mat4& world) override;
    glm::vec4 GetBorderColor() const override;
    glm::vec4 GetFillColor() const override;
    // The text's width and line height in metres; (0, 0) without a font.
    virtual glm::vec2 GetTextSize() const;

    // Metres per font unit: one typographic point divided by the scale.
    float MetresPerFontUnit() const;

    std::shared_ptr<Font> TextFont;
    // A larger scale gives smaller text.
    float TextScale = 0.25f;
    glm::vec4 TextColor{0.0f, 0.0f, 0.0f, 1.0f};
    String Text;
};
