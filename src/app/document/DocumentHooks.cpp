/*
 * Keeps one set of hooks for the whole program behind a lock; callers run their copies without
 * holding it.
 */
#include "app/document/DocumentHooks.h"

#include <mutex>

namespace {

std::mutex hooksLock;

DocumentHooks& Hooks() {
    static DocumentHooks hooks;
    return hooks;
}

}  // namespace

DocumentHooks GetDocumentHooks() {
    std::lock_guard hold(hooksLock);
    return Hooks();
}

void ChangeDocumentHooks(const std::function<void(DocumentHooks&)>& change) {
    std::lock_guard hold(hooksLock);
    change(Hooks());
}
