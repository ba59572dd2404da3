#pragma once
// The eight GLSL programs shared by all 3D controls. They are built once,
// by the first control constructed on the main thread with a current
// context; the holders are then read from any thread. A program that fails
// to compile stays in its holder unlinked: users check the holder is set
// (and the floor, that its program is linked).
#include <memory>

class glShader;

// Builds the programs when not built yet and the calling thread is the
// main thread with a current context; otherwise does nothing.
void EnsurePrograms3D();
// How many times the programs were built (once in a process).
int Programs3DBuildCount();

std::shared_ptr<glShader> PanelProgram();
std::shared_ptr<glShader> LineProgram();
std::shared_ptr<glShader> DiscProgram();
std::shared_ptr<glShader> TexturedQuadProgram();
std::shared_ptr<glShader> ScreenQuadProgram();
std::shared_ptr<glShader> MultisampleQuadProgram();
std::shared_ptr<glShader> MultisampleScreenQuadProgram();
std::shared_ptr<glShader> FloorProgram();
