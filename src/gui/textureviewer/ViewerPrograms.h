#pragma once
// The three small programs every texture viewer shares, to make depth and
// multisample textures visible: a depth texture as grey by linear distance
// (the far plane black, the near plane almost white), the same for a
// multisample depth texture, and a multisample colour texture as it is.
// Built on the first draw and kept until the process ends. Main thread,
// render context current.
#include <GL/glew.h>

namespace ViewerPrograms {

enum class Kind { Depth, MultisampleDepth, MultisampleColour };

// Builds the programs that do not exist yet.
void Build();
// Makes the program current with its near and far distances set (the
// colour program has none); false when it is not usable.
bool Use(Kind kind, float zNear, float zFar);
void End();

}  // namespace ViewerPrograms
