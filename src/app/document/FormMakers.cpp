/*
 * Keeps a process-wide table from row name to form hooks, and beside it the one function that
 * connects the tools. One mutex guards both, and the getters return copies, so a caller runs a
 * hook after the lock is released.
 */
#include "app/document/FormMakers.h"

#include <map>
#include <mutex>

namespace {

std::mutex registryLock;

// Built on first use, so a registration made during static initialisation finds a constructed map.
std::map<String, FormRowHooks>& Rows() {
    static std::map<String, FormRowHooks> rows;
    return rows;
}

std::function<void(DataSynk&)>& ToolConnections() {
    static std::function<void(DataSynk&)> connect;
    return connect;
}

}  // namespace

void RegisterFormRow(const String& rowName, FormRowHooks hooks) {
    std::lock_guard hold(registryLock);
    // Entries are stored only with a maker, so finding a row's name in the table means that it has
    // one.
    if (hooks.make)
        Rows()[rowName] = std::move(hooks);
    else
        Rows().erase(rowName);
}

void RegisterFormRowUnlessPresent(const String& rowName, FormRowHooks hooks) {
    std::lock_guard hold(registryLock);
    if (hooks.make && !Rows().count(rowName)) Rows()[rowName] = std::move(hooks);
}

FormRowHooks FindFormRow(const String& rowName) {
    std::lock_guard hold(registryLock);
    const auto found = Rows().find(rowName);
    return found == Rows().end() ? FormRowHooks{} : found->second;
}

void SetToolConnections(std::function<void(DataSynk&)> connect) {
    std::lock_guard hold(registryLock);
    ToolConnections() = std::move(connect);
}

std::function<void(DataSynk&)> GetToolConnections() {
    std::lock_guard hold(registryLock);
    return ToolConnections();
}
