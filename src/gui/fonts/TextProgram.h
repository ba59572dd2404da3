#pragma once
// The one GLSL program every font draws with: it thresholds the atlas's
// distance at 0.5 with smoothing over one screen pixel, so text stays sharp
// at any GUI scale. Sampler `tex` at uniform location 0, vec4 `color` at 1.
#include <GL/glew.h>

class glShader;

namespace textprogram {
constexpr GLint kTextureLocation = 0;
constexpr GLint kColorLocation = 1;
}  // namespace textprogram

// Built on the first call (main thread, context current) and kept for the
// life of the process.
glShader& TextProgram();
