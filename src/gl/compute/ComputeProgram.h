#pragma once
// Small helpers the compute kernels of the tools and filters share: making a
// labelled compute program and setting a vec3 uniform from doubles.
#include <memory>

#include <GL/glew.h>

#include "foundation/text/String.h"

class glComputeShader;

// Compiles and links the GLSL source as a compute program registered under
// the label; check IsLinked() on the answer. Needs a current context.
std::shared_ptr<glComputeShader> MakeComputeShader(const char* source, const String& label);

// glUniform3f on the current program, each double narrowed to float.
void SetUniformVec3D(GLint location, double x, double y, double z);
