// The storage server's network input: one server runs on loopback for the
// whole run, and each input is the byte stream of one peer, sent on a
// connection of its own, which the peer then closes for writing. The server
// must end the association (it sees the peer's end), answer nothing it
// should not, and leave no association behind.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "import/server/SCPSettings.h"
#include "import/server/StoreSCP.h"
#include "support/FuzzSupport.h"
#include "support/LoopbackPort.h"

namespace {

StoreSCP& Server() {
    static const std::shared_ptr<StoreSCP> server = [] {
        String folder(fuzzsupport::ScratchFolder());
        for (char& c : folder)
            if (c == '/') c = '\\';
        WorkingDirectory = folder;
        if (std::getenv("VELKORA_FUZZ_LOG")) LogOpenForThread("Fuzz");
        SCPSetting setting;
        setting.Alias = "Fuzz" + String(static_cast<int>(getpid()));
        setting.Title = "FUZZSCP";
        setting.Port = testsupport::FreeLoopbackPort();
        SCPSettings().assign(1, setting);
        auto made = std::make_shared<StoreSCP>();
        made->SetRequestTimeoutSeconds(2);
        made->SetIdleTimeoutSeconds(2);
        // Received files only fill the scratch folder.
        made->FileReceived.connect([](StoreSCP::Pointer, String path) {
            for (char& c : path)
                if (c == '\\') c = '/';
            std::remove(path.c_str());
        });
        made->StartServer();
        for (int waited = 0; waited < 500 && !made->IsServing(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!made->IsServing()) fuzzsupport::Broken("the server listens");
        return made;
    }();
    return *server;
}

using Clock = std::chrono::steady_clock;

int MillisecondsUntil(Clock::time_point limit) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A call that failed only because a signal came first or nothing was ready
// yet: the harness's own process gets libFuzzer's alarm signals.
bool Interrupted() { return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK; }

// Connects, finishing a connection a signal interrupted.
bool Connect(int handle, const sockaddr_in& address) {
    if (connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    if (errno != EINTR) return false;
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(30);
    for (;;) {
        pollfd waiting{handle, POLLOUT, 0};
        const int ready = poll(&waiting, 1, MillisecondsUntil(giveUp));
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 1) return false;
        int error = 0;
        socklen_t length = sizeof error;
        return getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
}

// Sends the peer's bytes, closes for writing and reads what the server
// answers until it closes; false when it keeps the connection open.
bool Converse(int port, const std::uint8_t* data, std::size_t size) {
    const int handle = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!Connect(handle, address)) {
        close(handle);
        fuzzsupport::Broken("the server accepts connections");
    }
    std::size_t sent = 0;
    if (size == 0) shutdown(handle, SHUT_WR);
    char buffer[4096];
    bool closed = false;
    // Far beyond the server's own bounds (2 s each, checked every second):
    // negotiating a request of many contexts under the sanitizers on a busy
    // machine takes seconds of its own. The bound is on each quiet spell,
    // however often a signal wakes the wait.
    constexpr auto QuietLimit = std::chrono::seconds(30);
    Clock::time_point giveUp = Clock::now() + QuietLimit;
    // Reads while sending: a server answering a long stream must not stall on
    // a full window.
    while (!closed) {
        pollfd waiting{handle, static_cast<short>(POLLIN | (sent < size ? POLLOUT : 0)), 0};
        const int ready = poll(&waiting, 1, MillisecondsUntil(giveUp));
        // libFuzzer's time-out alarm interrupts the wait now and then.
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 1) break;
        giveUp = Clock::now() + QuietLimit;
        if (waiting.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = recv(handle, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && !Interrupted())) closed = true;
        }
        if (!closed && sent < size && (waiting.revents & POLLOUT)) {
            const ssize_t wrote = send(handle, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (wrote < 0) {
                if (!Interrupted()) closed = true;
            } else {
                sent += static_cast<std::size_t>(wrote);
                if (sent == size) shutdown(handle, SHUT_WR);
            }
        }
    }
    close(handle);
    return closed;
}

}  // namespace

// DCMTK 3.6.7 leaves the lists of a presentation context behind when an
// A-ASSOCIATE-RQ breaks off inside the context's sub-items: its parser's
// leak, made before the server sees the request.
extern "C" const char* __lsan_default_suppressions() { return "leak:LST_Create\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StoreSCP& server = Server();
    if (!Converse(server.GetPort(), data, size)) fuzzsupport::Broken("the server ends a connection its peer closed");
    for (int waited = 0; server.OpenAssociations() > 0; ++waited) {
        if (waited == 10000) fuzzsupport::Broken("every association ends once its peer has gone");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}
