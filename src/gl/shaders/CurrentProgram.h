#pragma once
// The raw GL program (one made outside the shader catalogue) made current
// last, 0 when none. Drawing code that finds no catalogue shader current
// sets its per-object uniforms on this program.
#include <cstdint>

extern std::uint32_t CurrentProgramId;
