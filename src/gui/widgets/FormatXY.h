#pragma once
// Fills size and position texts: "%x" and "%y" in a pattern.
#include <cstdint>
#include <utility>

#include "foundation/text/String.h"

// The pattern with every "%x" replaced by the first value, then every "%y"
// by the second, both as decimal integers.
String FormatXY(std::pair<std::int32_t, std::int32_t> xy, const String& pattern);
