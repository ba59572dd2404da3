/*
 * Turns item counts into group counts and launches them: 33 items at local size 32 give (33 + 31)
 * / 32 = 2 groups.
 */
#include "gl/compute/DispatchCompute.h"

#include <algorithm>

#include "gl/window/ThreadContract.h"

void DispatchCompute(GLuint x, GLuint y, GLuint z) {
    CHECK_CURRENT_CONTEXT();
    glDispatchCompute(std::max(x, 1u), std::max(y, 1u), std::max(z, 1u));
}

GLuint GroupsCovering(int extent, int localSize) {
    if (extent <= 0 || localSize <= 0) return 1;
    return GLuint((extent + localSize - 1) / localSize);
}
