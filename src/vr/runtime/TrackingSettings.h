#pragma once
// Tracking settings files: the offset of the tracker or the camera device
// and the camera's projection, as lines "key=value" with the nine keys
// x, y, z (translation), rx, ry, rz (degrees), fov (vertical, radians),
// near and far. Keys are compared exactly as written before "="; values are
// decimal numbers, blanks around them allowed.
#include <string_view>

#include <glm/mat4x4.hpp>

#include "foundation/text/String.h"

// Files larger than this are no settings file; they are refused unread.
inline constexpr std::int64_t kMaxTrackingSettingsBytes = 64 * 1024;

// Reads the text; true with the projection (aspect = width / height) and
// view = T x R, or false with both outputs untouched. The text must hold
// exactly nine distinct keys, the nine above, each finite, fov in (0, pi)
// and 0 < near < far, and the matrices made of them finite. A repeated key takes its later value; a line without
// exactly one "=" or without a number after it is skipped.
bool ParseTrackingSettings(std::string_view text, double aspect, glm::dmat4& projection, glm::dmat4& view);

// The same for a file; false when the path is empty, the file is missing,
// empty, larger than kMaxTrackingSettingsBytes or no regular file.
bool ReadTrackingSettingsFile(const String& path, double aspect, glm::dmat4& projection, glm::dmat4& view);
