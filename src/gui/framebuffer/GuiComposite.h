#pragma once
// The program that composites the GUI's multisampled colour texture over
// the window: four vertices made from gl_VertexID cover the viewport, each
// fragment averages the samples of its texel and is discarded where that
// average is fully transparent. Uniforms: "Samples" at location 1,
// "use_gamma" at 2, "u_exposure" at 3, "u_gamma" at 4; the texture
// "u_framebufferTexture" at binding 0. The GUI never tone-maps
// ("use_gamma" false); the switch serves HDR targets.
#include <GL/glew.h>

#include <cstdint>

namespace GuiComposite {

// Builds the program on the first call (main thread, context current); it
// is kept for the life of the process.
void Build();
// Its GL name; 0 before Build.
GLuint Program();
// Draws the texture with its sample count over the current viewport, the
// program recorded as the current one while it draws.
void Draw(GLuint multisampleTexture, std::int32_t samples);

}  // namespace GuiComposite
