#include "foundation/text/VectorText.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace {

// Every component goes through the same replacements in the same order, so
// a pattern may use a placeholder twice or leave one out.
template <glm::length_t N, typename T, glm::qualifier Q>
String FillPattern(const String& pattern, const glm::vec<N, T, Q>& v) {
    static const char* const placeholders[] = {"%x", "%y", "%z", "%w"};
    String text = pattern;
    for (glm::length_t i = 0; i < N; ++i) text = text.ReplaceAll(placeholders[i], String(v[i]));
    return text;
}

// The number test of the readers: scanf must accept the piece, and the
// value is then the strict conversion of the whole piece; any other piece
// leaves the value alone.
void ReadPiece(const String& piece, double& value) {
    if (piece.IsNumber()) value = piece.ToDouble();
}

}  // namespace

String FormatVec4(const glm::dvec4& v, const String& pattern) { return FillPattern(pattern, v); }
String FormatDVec3(const glm::dvec3& v, const String& pattern) { return FillPattern(pattern, v); }
String FormatDVec2(const glm::dvec2& v, const String& pattern) { return FillPattern(pattern, v); }
String FormatFloatVec4(const glm::vec4& v, const String& pattern) { return FillPattern(pattern, v); }
String FormatVec3(const glm::vec3& v, const String& pattern) { return FillPattern(pattern, v); }
String FormatVec2(const glm::vec2& v, const String& pattern) { return FillPattern(pattern, v); }
String FormatIVec4(const glm::ivec4& v, const String& pattern) { return FillPattern(pattern, v); }

String FormatXYZ(const String& pattern, const glm::ivec3& v) { return FillPattern(pattern, v); }

std::int32_t TruncateToInt32(double value) {
    using Limits = std::numeric_limits<std::int32_t>;
    if (std::isnan(value)) return 0;
    // Compared before the conversion: both ends are exact as doubles, and a
    // value beyond them (infinity too) would make the cast undefined.
    if (value >= static_cast<double>(Limits::max())) return Limits::max();
    if (value <= static_cast<double>(Limits::min())) return Limits::min();
    return static_cast<std::int32_t>(value);
}

glm::ivec3 TruncatePoint(const glm::dvec3& point) {
    return {TruncateToInt32(point.x), TruncateToInt32(point.y), TruncateToInt32(point.z)};
}

String PointText(const glm::dvec3& point) { return FormatXYZ(CoordinateTemplate, TruncatePoint(point)); }

String Vec4ToString(const glm::dvec4& v) { return FormatVec4(v, "%x\\%y\\%z\\%w"); }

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
    glm::dvec4 v(0.0, 0.0, 0.0, 1.0);
    const std::vector<String> pieces = text.Split('\\');
    for (std::size_t i = 0; i < pieces.size() && i < 4; ++i) ReadPiece(pieces[i], v[int(i)]);
    return v;
}

glm::dmat4 StringToMatrix4(const String& text) {
    glm::dmat4 m(1.0);
    const std::vector<String> pieces = text.Split('\\');
    if (pieces.size() != 16) return m;
    for (int i = 0; i < 16; ++i) ReadPiece(pieces[std::size_t(i)], m[i / 4][i % 4]);
    return m;
}

glm::dvec2 FitSizeKeepingAspect(const glm::dvec2& source, const glm::dvec2& target) {
    const double w = source.x, h = source.y;
    if (w == 0.0 || h == 0.0) return target;
    const double sourceRatio = w / h;
    const double targetRatio = target.x / target.y;
    if (sourceRatio > targetRatio) return {target.x, target.x * h / w};
    if (sourceRatio < targetRatio) return {target.y * w / h, target.y};
    return target;
}
