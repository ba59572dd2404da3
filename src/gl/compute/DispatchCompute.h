#pragma once
// Launching compute programs. Every kernel of the program starts through
// DispatchCompute, and kernels whose local size does not divide the image
// cover it with GroupsCovering and skip the invocations outside it.
#include <GL/glew.h>

// glDispatchCompute on the current program, each group count of 0 raised to
// 1. Needs a current context.
void DispatchCompute(GLuint x, GLuint y, GLuint z);

// How many groups of localSize invocations cover extent items: rounded up,
// at least 1.
GLuint GroupsCovering(int extent, int localSize);
