/*
 * Keeps one process-wide set of hooks behind a mutex and hands out copies, so callers run a hook
 * without the lock.
 */
#include "info/report/ReportSlots.h"

#include <mutex>
#include <utility>

ControlSlot TheDiagnosticForm;

namespace {

std::mutex hooksLock;
ReportHooks& Hooks() {
    static ReportHooks hooks;  // guarded by hooksLock
    return hooks;
}

}  // namespace

ReportHooks GetReportHooks() {
    std::lock_guard hold(hooksLock);
    return Hooks();
}

void SetReportHooks(ReportHooks hooks) {
    // Destroyed after the inner block, so the old hooks' captures die with the lock released.
    ReportHooks previous;
    {
        std::lock_guard hold(hooksLock);
        previous = std::exchange(Hooks(), std::move(hooks));
    }
}
