#pragma once
// Setting a four-component uniform of the current catalogue program from a
// double vector. Main thread, with the render context current.
#include <glm/vec4.hpp>

#include "foundation/text/String.h"

// The vector goes up as four floats, at the location the current Shader's
// uniform cache gives. A uniform the program lacks, or no current Shader,
// sets nothing.
void SetShaderUniformVec4(const String& name, const glm::dvec4& v);
