#pragma once
// Vectors and matrices as text. A pattern holds the placeholders "%x", "%y",
// "%z" and "%w", and each is replaced by one component ("%f" for floating
// point, decimal for integers): "%x\%y\%z\%w" is the document form,
// "(%x, %y, %z)" the log form. Matrices are sixteen numbers in storage order
// (column after column) joined by backslashes.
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
