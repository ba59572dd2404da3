#pragma once
// Deleting GL objects that the render context and the OpenGL worker's
// context share (textures, shaders, programs) from whichever thread lets
// go of them.
#include <GL/glew.h>

// Deletes the object now when the calling thread has a current context, else
// through a render task of that name on the main thread: a GL call on a
// thread without a context goes nowhere and the object would live on.
// Object 0 is nothing to delete.
void ReleaseSharedGLObject(GLuint object, void (*deleteObject)(GLuint), const char* taskName);
