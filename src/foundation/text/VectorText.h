#pragma once
// Vectors and matrices as text. A pattern holds the placeholders "%x", "%y",
// "%z" and "%w", and each is replaced by one component ("%f" for floating
// point, decimal for integers): "%x\%y\%z\%w" is the document form,
// "(%x, %y, %z)" the log form. Matrices are sixteen numbers in storage order
// (column after column) joined by backslashes.
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "foundation/text/String.h"

String FormatVec4(const glm::dvec4& v, const String& pattern);
String FormatDVec3(const glm::dvec3& v, const String& pattern);
String FormatDVec2(const glm::dvec2& v, const String& pattern);
String FormatFloatVec4(const glm::vec4& v, const String& pattern);
String FormatVec3(const glm::vec3& v, const String& pattern);
String FormatVec2(const glm::vec2& v, const String& pattern);
String FormatIVec4(const glm::ivec4& v, const String& pattern);

// The coordinate text of the tools and the panels: every "%x", then every
// "%y", then every "%z" of the template replaced by the decimal text of
// v[0], v[1], v[2].
String FormatXYZ(const String& pattern, const glm::ivec3& v);
// The template every tool shows a picked point with.
inline constexpr const char* CoordinateTemplate = "(%x, %y, %z)";
// A value truncated toward zero to a 32-bit integer: NaN gives 0, and a
// value outside the integer range its nearest end (the plain conversion is
// undefined there).
std::int32_t TruncateToInt32(double value);
// x, y and z of a point, each through TruncateToInt32.
glm::ivec3 TruncatePoint(const glm::dvec3& point);
// A point as the tools show it: truncated, then through CoordinateTemplate.
String PointText(const glm::dvec3& point);

// The document form "%x\%y\%z\%w".
String Vec4ToString(const glm::dvec4& v);
// Empty for a null pointer.
String MatrixToString(const double* sixteenValues);

// Backslash-separated numbers into (0, 0, 0, 1): a piece that is not a
// number leaves its component alone, pieces past the fourth are ignored.
glm::dvec4 StringToVec4(const String& text);
// The identity unless the text has exactly sixteen pieces; a piece that is
// not a number keeps the identity's value at its place.
glm::dmat4 StringToMatrix4(const String& text);

// The largest size of the source's aspect ratio that fits the target. A
// source with a zero side, or ratios that do not compare, give the target.
glm::dvec2 FitSizeKeepingAspect(const glm::dvec2& source, const glm::dvec2& target);
