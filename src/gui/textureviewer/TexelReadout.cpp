/*
 * Maps a mouse position to a texel by plain arithmetic, then reads that one texel from GL into a
 * fixed buffer and prints it as four numbers.
 */
#include "gui/textureviewer/TexelReadout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

template <typename Value>
String FourValues(const std::array<Value, 4>& values) {
    String text("(");
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ", ";
        text += String(values[i]);
    }
    text += ")";
    return text;
}

}  // namespace

TexelPosition TexelUnderMouse(float x, float y, double qw, double qh, int width, int height) {
    // The tests of qw and qh keep a picture without a size from dividing by zero.
    const double fx = qw > 0 ? std::clamp(x / qw, 0.0, 1.0) : 0.0;
    const double fy = qh > 0 ? std::clamp(y / qh, 0.0, 1.0) : 0.0;
    // For a 100x50 texture and a mouse at the picture's centre, the column is int(99 * 0.5) = 49
    // and the row 49 - int(49 * 0.5) = 25.
    return {int((width - 1) * fx), (height - 1) - int((height - 1) * fy)};
}

String ReadTexelText(GLuint texture, const TexelPosition& texel, const FormatClass& format) {
    // Sixteen zeroed bytes hold any of the answers; channels a format does
    // not give stay zero.
    std::array<std::uint8_t, 16> bytes{};
    const auto read = [&](GLenum pixelFormat, GLenum type) {
        glGetTextureSubImage(texture, 0, texel.column, texel.row, 0, 1, 1, 1, pixelFormat, type, GLsizei(bytes.size()),
                             bytes.data());
    };
    if (format.integer) {
        read(format.colourRenderable ? GL_RED_INTEGER : GL_RGBA_INTEGER, GL_INT);
        std::array<std::int32_t, 4> values{};
        std::memcpy(values.data(), bytes.data(), bytes.size());
        return FourValues(values);
    }
    if (format.colourRenderable)
        read(GL_RGBA, GL_FLOAT);
    else if (format.depthRenderable)
        read(GL_DEPTH_COMPONENT, GL_FLOAT);
    std::array<float, 4> values{};
    // Copied rather than cast, since the aliasing rules forbid reading the byte buffer through a
    // float pointer.
    std::memcpy(values.data(), bytes.data(), bytes.size());
    return FourValues(values);
}
