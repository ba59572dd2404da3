/*
 * Turns vectors and matrices into text and back. The Format functions fill a pattern with the
 * components, while the readers split at backslashes and keep a default wherever a piece is not a
 * number. FitSizeKeepingAspect is separate arithmetic that scales one size to fit inside another.
 */
#include "foundation/VectorText.h"

#include <cstddef>
#include <vector>

namespace {

// Every component goes through the same replacements in the same order, so
// a pattern may use a placeholder twice or leave one out.
template <std::size_t N>
String FillPattern(const String& pattern, const String (&components)[N]) {
    static const char* const placeholders[] = {"%x", "%y", "%z", "%w"};
    String text = pattern;
    // Only the first N placeholders are replaced: a "%z" in the pattern of a two-component vector
    // stays in the text.
    for (std::size_t i = 0; i < N; ++i) text = text.ReplaceAll(placeholders[i], components[i]);
    return text;
}

// The number test of the readers: scanf must accept the piece, and the
// value is then the strict conversion of the whole piece.
bool ReadPiece(const String& piece, double& value) {
    // On failure value is left untouched; the readers rely on this to keep their defaults.
    if (!piece.IsNumber()) return false;
    value = piece.ToDouble();
    return true;
}

}  // namespace

String FormatVec4(const glm::dvec4& v, const String& pattern) {
    const String components[] = {String(v.x), String(v.y), String(v.z), String(v.w)};
    return FillPattern(pattern, components);
}

String FormatDVec3(const glm::dvec3& v, const String& pattern) {
    const String components[] = {String(v.x), String(v.y), String(v.z)};
    return FillPattern(pattern, components);
}

String FormatDVec2(const glm::dvec2& v, const String& pattern) {
    const String components[] = {String(v.x), String(v.y)};
    return FillPattern(pattern, components);
}

String FormatFloatVec4(const glm::vec4& v, const String& pattern) {
    const String components[] = {String(v.x), String(v.y), String(v.z), String(v.w)};
    return FillPattern(pattern, components);
}

String FormatVec3(const glm::vec3& v, const String& pattern) {
    const String components[] = {String(v.x), String(v.y), String(v.z)};
    return FillPattern(pattern, components);
}

String FormatVec2(const glm::vec2& v, const String& pattern) {
    const String components[] = {String(v.x), String(v.y)};
    return FillPattern(pattern, components);
}

String FormatIVec4(const glm::ivec4& v, const String& pattern) {
    const String components[] = {String(v.x), String(v.y), String(v.z), String(v.w)};
    return FillPattern(pattern, components);
}

String Vec4ToString(const glm::dvec4& v) { return FormatVec4(v, "%x\\%y\\%z\\%w"); }

// Needs sixteen readable values and writes them in memory order; null gives an empty text.
String MatrixToString(const double* sixteenValues) {
    if (!sixteenValues) return String();
    String text;
    for (int i = 0; i < 16; ++i) {
        if (i > 0) text += '\\';
        text += String(sixteenValues[i]);
    }
    return text;
}

glm::dvec4 StringToVec4(const String& text) {
    // Missing or unreadable components keep these values: "5\x\7" gives (5, 0, 7, 1). Pieces after
    // the fourth are ignored.
    glm::dvec4 v(0.0, 0.0, 0.0, 1.0);
    const std::vector<String> pieces = text.Split('\\');
    for (std::size_t i = 0; i < pieces.size() && i < 4; ++i) ReadPiece(pieces[i], v[int(i)]);
    return v;
}

glm::dmat4 StringToMatrix4(const String& text) {
    glm::dmat4 m(1.0);
    const std::vector<String> pieces = text.Split('\\');
    // Any other count gives the identity matrix, never a partly filled one.
    if (pieces.size() != 16) return m;
    // glm indexes the column first, so piece 6 lands in column 1, row 2. A piece that is no number
    // leaves the identity's element.
    for (int i = 0; i < 16; ++i) ReadPiece(pieces[std::size_t(i)], m[i / 4][i % 4]);
    return m;
}

glm::dvec2 FitSizeKeepingAspect(const glm::dvec2& source, const glm::dvec2& target) {
    const double w = source.x, h = source.y;
    // Without a width or height there is no ratio to keep, and h would be a zero divisor.
    if (w == 0.0 || h == 0.0) return target;
    const double sourceRatio = w / h;
    const double targetRatio = target.x / target.y;
    // A relatively wider source is bound by the target's width: 1920 x 1080 into 1000 x 1000 gives
    // 1000 x 562.5.
    if (sourceRatio > targetRatio) return {target.x, target.x * h / w};
    // A relatively taller one is bound by the height: 1080 x 1920 gives 562.5 x 1000.
    if (sourceRatio < targetRatio) return {target.y * w / h, target.y};
    return target;
}
