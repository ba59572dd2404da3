/*
 * Keeps one process-wide hook in an atomic pointer, so it can be replaced while starting threads
 * read it.
 */
#include "foundation/threads/ThreadStart.h"

#include <atomic>

namespace {

std::atomic<ThreadStartHook> hook{nullptr};

}  // namespace

void SetThreadStartHook(ThreadStartHook newHook) { hook.store(newHook, std::memory_order_release); }

void RunThreadStartHook() {
    if (const ThreadStartHook current = hook.load(std::memory_order_acquire)) current();
}
