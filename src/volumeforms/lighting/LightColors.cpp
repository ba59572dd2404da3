/*
 * Converts between the float channels of the live lighting block and the byte colours and hex text
 * the lighting controls show, and holds the colour variables behind the swatches. Text from a
 * colour box passes ApplyColorText, then WriteLightColor, which stores it under CurrentLighting's
 * Update; ReadLightColor takes the way back.
 */
#include "volumeforms/lighting/LightColors.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "gui/widgets/ColorVariable.h"
#include "volume/lighting/LightingSettings.h"

namespace {

// Guards the Lights array; callers skip it for Ambient, which belongs to no light.
bool IsLight(int light) { return light >= 0 && light < LightingSettings::LightCount; }

std::uint8_t ToByte(float channel) {
    // A NaN or a channel beyond 0..1 (a lighting document may hold one)
    // would make the conversion undefined.
    const float c = std::isnan(channel) ? 0.0f : std::clamp(channel, 0.0f, 1.0f);
    // The fraction is dropped, not rounded: 0.999 becomes 254.7 and so 254, while 3.0 is clamped
    // first and gives 255.
    return std::uint8_t(c * 255.0f);
}

glm::vec3 ToChannels(const Color& color) {
    return {float(color.r) / 255.0f, float(color.g) / 255.0f, float(color.b) / 255.0f};
}

struct SwatchVariable {
    Color color;
    std::atomic<bool> filled{false};
};

// Indexed by the number of a LightColor, so the size must match that enumeration. Static storage
// keeps the addresses handed out by SwatchColorVariable valid.
std::array<SwatchVariable, 3>& SwatchVariables() {
    static std::array<SwatchVariable, 3> variables;
    return variables;
}

}  // namespace

Color ToColor(const glm::vec3& channels) {
    return Color(ToByte(channels.r), ToByte(channels.g), ToByte(channels.b), 255);
}

String ToRgbText(const Color& color) { return color.ToHex().Substring(0, 6); }

String ToRgbText(const glm::vec3& channels) { return ToRgbText(ToColor(channels)); }

glm::vec3 ReadLightColor(LightColor kind, int light) {
    if (kind != LightColor::Ambient && !IsLight(light)) return glm::vec3(1.0f);
    return CurrentLighting.Read([kind, light](const LightingSettings& s) {
        switch (kind) {
        case LightColor::Diffuse: return s.Lights[std::size_t(light)].Diffuse;
        case LightColor::Specular: return s.Lights[std::size_t(light)].Specular;
        // Ambient leaves the switch for the return below, which gives the lambda a result on every
        // path.
        case LightColor::Ambient: break;
        }
        return s.LightingAmbient;
    });
}

void WriteLightColor(LightColor kind, int light, const Color& color) {
    if (kind != LightColor::Ambient && !IsLight(light)) return;
    // Converted before Update, so that the callback only has to assign.
    const glm::vec3 channels = ToChannels(color);
    CurrentLighting.Update([kind, light, channels](LightingSettings& s) {
        switch (kind) {
        case LightColor::Diffuse: s.Lights[std::size_t(light)].Diffuse = channels; return;
        case LightColor::Specular: s.Lights[std::size_t(light)].Specular = channels; return;
        case LightColor::Ambient: s.LightingAmbient = channels; return;
        }
    });
}

bool ApplyColorText(LightColor kind, int light, const String& text) {
    // The length test also turns away an empty or half-typed text: "FF00" stores nothing.
    if (text.size() < 6 || !text.IsHexadecimal()) return false;
    WriteLightColor(kind, light, Color::FromHex(text));
    return true;
}

// The exchange sets the flag and returns its old value in one step, so of two first calls just one
// fills the colour. The variable belongs to the kind, not the light: once light 0 has filled the
// diffuse one, a click on light 3 ignores `first`.
Color* SwatchColorVariable(LightColor kind, const Color& first) {
    SwatchVariable& variable = SwatchVariables()[std::size_t(kind)];
    // Only the mouse input thread opens the pickers; the flag keeps a
    // second caller from filling it again all the same.
    if (!variable.filled.exchange(true)) StoreColor(&variable.color, first);
    return &variable.color;
}

// Clears the flags alone: the old colours stay until the next fill, and pointers handed out
// earlier remain valid.
void ForgetSwatchColors() {
    for (SwatchVariable& variable : SwatchVariables()) variable.filled = false;
}
