#pragma once
// The eight GLSL programs shared by all 3D controls. They are built once,
// by the first control constructed on the main thread with a current
// context; the holders are then read from any thread. A program that fails
// to compile stays in its holder unlinked: users check the holder is set
// (and the floor, that its program is linked).
#include <memory>
#include <string>

class glShader;

// Builds the programs when not built yet and the calling thread is the
// main thread with a current context; otherwise does nothing.
void EnsurePrograms3D();
// How many times the programs were built (once in a process).
int Programs3DBuildCount();
// Tests only: the next EnsurePrograms3D builds all programs again, the
// floor's fragment stage from `floorFragment` when it is not empty, so a
// test sees how the controls meet a program that failed to build. The
// programs built now stay in use until then.
void ForgetPrograms3DForTest(const std::string& floorFragment = {});

std::shared_ptr<glShader> PanelProgram();
std::shared_ptr<glShader> LineProgram();
std::shared_ptr<glShader> DiscProgram();
std::shared_ptr<glShader> TexturedQuadProgram();
std::shared_ptr<glShader> ScreenQuadProgram();
std::shared_ptr<glShader> MultisampleQuadProgram();
std::shared_ptr<glShader> MultisampleScreenQuadProgram();
std::shared_ptr<glShader> FloorProgram();
