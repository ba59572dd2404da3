#pragma once
// The colour new strokes and swatches start with: opaque yellow. Kept out
// of Color.h, which nearly every file includes.
#include "foundation/text/Color.h"

inline constexpr Color DefaultColor{255, 255, 0, 255};
