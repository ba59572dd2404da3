/*
 * Holds one process-wide plane, copied in and out whole under a single mutex.
 */
#include "gl/meshes/CrossSectionPlane.h"

#include <mutex>

namespace {

std::mutex& PlaneLock() {
    static std::mutex lock;
    return lock;
}

CrossSectionPlane& StoredPlane() {
    static CrossSectionPlane plane;
    return plane;
}

}  // namespace

void SetCrossSectionPlane(const CrossSectionPlane& plane) {
    std::lock_guard<std::mutex> guard(PlaneLock());
    StoredPlane() = plane;
}

CrossSectionPlane GetCrossSectionPlane() {
    std::lock_guard<std::mutex> guard(PlaneLock());
    // The returned copy is made before the guard releases the lock.
    return StoredPlane();
}
