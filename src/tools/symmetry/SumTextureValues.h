#pragma once
// The sum, in double precision, of every channel of every texel of a
// texture's level 0, read back as floats with as many channels as its
// internal format has (a 3D texture whole, every slice). 0 for texture 0, a
// texture without storage, a format of no known channel count, or a level
// of 2 GiB or more. Needs a current context.
#include <GL/glew.h>

double SumTextureValues(GLuint texture);
