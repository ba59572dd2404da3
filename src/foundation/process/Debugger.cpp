/*
 * Keeps the installed query in an atomic pointer, so it can be set while other threads ask.
 */
#include "foundation/process/Debugger.h"

#include <atomic>

namespace {
std::atomic<DebuggerQuery> debuggerQuery{nullptr};
}  // namespace

void SetDebuggerQuery(DebuggerQuery query) { debuggerQuery.store(query, std::memory_order_release); }

bool DebuggerAttached() {
    DebuggerQuery query = debuggerQuery.load(std::memory_order_acquire);
    return query && query();
}
