#pragma once
// The lens warp the recorder draws headset eye textures through: a barrel
// distortion around the picture's centre, black where it reaches outside the
// texture.
#include <memory>

class glShader;

// Builds the program; needs a current context. Check IsLinked().
std::shared_ptr<glShader> MakeLensWarpProgram();
