/*
 * Keeps one process-wide matrix, the identity until first set, copied in and out under a mutex.
 */
#include "volume/elements/ObjectMatrix.h"

#include <mutex>

namespace {

std::mutex objectMatrixLock;
glm::dmat4 objectMatrix{1.0};

}  // namespace

glm::dmat4 GetObjectMatrix() {
    std::lock_guard guard(objectMatrixLock);
    return objectMatrix;
}

void SetObjectMatrix(const glm::dmat4& m) {
    std::lock_guard guard(objectMatrixLock);
    objectMatrix = m;
}
