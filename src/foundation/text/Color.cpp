/*
 * Converts colours between bytes, hex text and floats, and does the component-wise arithmetic of
 * the float form.
 */
#include "foundation/text/Color.h"

#include <vector>

Color Color::FromHex(const String& text) {
    const auto bytes = HexToBytes(text);
    // HexToBytes drops an odd last digit, so seven digits give three bytes and an opaque colour.
    if (bytes.size() < 3)
        return Color(0, 0, 0, 0);
    return Color(bytes[0], bytes[1], bytes[2], bytes.size() >= 4 ? bytes[3] : 255);
}

String Color::ToHex() const {
    // Alpha is written even when opaque, so the text has eight digits and FromHex restores the
    // same colour.
    return BytesToHex(std::vector<uint8_t>{r, g, b, a});
}

ColorF::ColorF(const Color& color)
    : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(color.a / 255.0f) {}

ColorF ColorF::operator+(const ColorF& other) const {
    return ColorF(r + other.r, g + other.g, b + other.b, a + other.a);
}

ColorF& ColorF::operator+=(const ColorF& other) {
    *this = *this + other;
    return *this;
}

ColorF ColorF::operator-(const ColorF& other) const {
    return ColorF(r - other.r, g - other.g, b - other.b, a - other.a);
}

ColorF ColorF::operator/(float divisor) const {
    return ColorF(r / divisor, g / divisor, b / divisor, a / divisor);
}

std::array<float, 4> Color::ToFloat4() const {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}
