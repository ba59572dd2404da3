#include "server/connection/ServerInterface.h"

#include <mutex>

namespace {

// Operations run from several threads while the status form may replace
// the interface: every use holds the lock, so none overlaps a replacement.
std::mutex interfaceLock;
std::unique_ptr<ServerInterface> theInterface;

}  // namespace

ServerInterface::ServerInterface() = default;
ServerInterface::~ServerInterface() = default;

bool ServerInterface::Connect() { return false; }

bool ServerInterface::KeepAlive() { return false; }

bool ServerInterface::GetText(std::int32_t, String*) { return false; }

bool ServerInterface::IsConnected() { return false; }

std::int32_t ServerInterface::ServerCount() {
    std::lock_guard hold(interfaceLock);
    return theInterface ? theInterface->count : 0;
}

std::int32_t CreateServerInterface() {
    auto made = std::make_unique<ServerInterface>();
    std::lock_guard hold(interfaceLock);
    theInterface = std::move(made);
    return theInterface->count;
}

void DeleteServerInterface() {
    std::lock_guard hold(interfaceLock);
    theInterface.reset();
}

bool HasServerInterface() {
    std::lock_guard hold(interfaceLock);
    return theInterface != nullptr;
}
