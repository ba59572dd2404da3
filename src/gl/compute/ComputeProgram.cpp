/*
 * Small helpers for compute kernels; the uniform setter writes to the program in use, so bind that
 * program first.
 */
#include "gl/compute/ComputeProgram.h"

#include "gl/shaders/glComputeShader.h"

std::shared_ptr<glComputeShader> MakeComputeShader(const char* source, const String& label) {
    return std::make_shared<glComputeShader>(source, label);
}

void SetUniformVec3D(GLint location, double x, double y, double z) {
    glUniform3f(location, float(x), float(y), float(z));
}
