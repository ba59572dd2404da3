/*
 * Keeps one process-wide pair of callbacks behind a mutex and calls them from a copy, so a
 * callback may itself replace the hook without deadlock.
 */
#include "anatomy/scene/ReportHook.h"

#include <mutex>
#include <utility>

namespace {

std::mutex hookLock;
DiagnosticReportHook& Hook() {
    static DiagnosticReportHook hook;  // guarded by hookLock
    return hook;
}

DiagnosticReportHook CopyHook() {
    std::lock_guard hold(hookLock);
    return Hook();
}

}  // namespace

void SetDiagnosticReportHook(DiagnosticReportHook hook) {
    // Declared outside the locked block so that the old callbacks and their captures are destroyed
    // after the lock is released.
    DiagnosticReportHook previous;
    {
        std::lock_guard hold(hookLock);
        previous = std::exchange(Hook(), std::move(hook));
    }
}

void ShowDiagnosticReport(const std::vector<OverlapInfo>& touched) {
    if (const auto show = CopyHook().showForElements) show(touched);
}

void HideDiagnosticReport() {
    if (const auto hide = CopyHook().hide) hide();
}
