#include "server/connection/ServerInterface.h"

#include <mutex>
#include <utility>

#include "foundation/logging/Log.h"
#include "server/queue/PageMailbox.h"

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

bool ServerInterface::GetText(std::int32_t uid, std::shared_ptr<PageMailbox> destination) {
    std::lock_guard hold(interfaceLock);
    return theInterface && theInterface->RequestText(uid, std::move(destination));
}

bool ServerInterface::RequestText(std::int32_t, std::shared_ptr<PageMailbox>) { return false; }

bool ServerInterface::IsConnected() { return false; }

bool ServerInterface::SaveFiles(const String& path) {
    std::lock_guard hold(interfaceLock);
    return theInterface && theInterface->UploadFile(path);
}

bool ServerInterface::GetFile(const String& path) {
    const String scope = "Get File: " + path;
    LogBegin(scope);
    bool received = false;
    {
        std::lock_guard hold(interfaceLock);
        received = theInterface && theInterface->DownloadFile(path);
    }
    LogEnd(scope);
    return received;
}

bool ServerInterface::UploadFile(const String&) { return false; }

bool ServerInterface::DownloadFile(const String&) { return false; }

std::int32_t ServerInterface::ServerCount() {
    std::lock_guard hold(interfaceLock);
    return theInterface ? theInterface->count : 0;
}

std::int32_t CreateServerInterface() { return InstallServerInterface(std::make_unique<ServerInterface>()); }

std::int32_t InstallServerInterface(std::unique_ptr<ServerInterface> made) {
    std::lock_guard hold(interfaceLock);
    theInterface.swap(made);
    return theInterface ? theInterface->count : 0;
}

void DeleteServerInterface() {
    std::lock_guard hold(interfaceLock);
    theInterface.reset();
}

bool HasServerInterface() {
    std::lock_guard hold(interfaceLock);
    return theInterface != nullptr;
}
