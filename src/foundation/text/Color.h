#pragma once

#include "foundation/text/String.h"

#include <array>
#include <cstdint>

// The stored and exchanged colour: four bytes, red first. Record streams
// write exactly these four bytes, so the layout must stay packed.
struct Color {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr Color() = default;
    constexpr Color(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : r(red), g(green), b(blue), a(alpha) {}

    // Six digits give an opaque colour, eight carry alpha; anything shorter
    // than three bytes is transparent black.
    static Color FromHex(const String& text);
    String ToHex() const;
    // Each channel divided by 255 (red, green, blue, alpha), for GL calls
    // that take float colours.
    std::array<float, 4> ToFloat4() const;

    bool operator==(const Color& other) const = default;
};

static_assert(sizeof(Color) == 4, "Color is stored as four bytes");

// The arithmetic colour used where colours are summed and averaged. Nothing
// clamps the components: intermediate sums may leave 0..1.
struct ColorF {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    ColorF() = default;
    ColorF(float red, float green, float blue, float alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    ColorF(const Color& color);

    ColorF operator+(const ColorF& other) const;
    ColorF& operator+=(const ColorF& other);
    ColorF operator-(const ColorF& other) const;
    ColorF operator/(float divisor) const;

    // Plain float comparison, so a NaN component never compares equal.
    bool operator==(const ColorF& other) const = default;
};
