#pragma once
// A peer of the tests' own that listens on a loopback address and runs the
// test's conversation on each connection it accepts, one after the other,
// on a thread of its own. It records how many connections it took and ends
// with the object.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace servertest {

class ScriptedPeer {
public:
    using Conversation = std::function<void(int handle)>;

    ScriptedPeer(const std::string& address, int port, Conversation conversation)
        : conversation_(std::move(conversation)) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(std::uint16_t(port));
        inet_pton(AF_INET, address.c_str(), &where.sin_addr);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || listen(listener_, 4) != 0) {
            close(listener_);
            listener_ = -1;
            return;
        }
        thread_ = std::thread([this] { AcceptLoop(); });
    }
    ~ScriptedPeer() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
    }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    bool Listening() const { return listener_ >= 0; }
    int Connections() const { return connections_.load(); }
    // Waits until every connection taken has finished its conversation (the
    // other side may end before the peer has read its last frame); false
    // after ten seconds.
    bool WaitIdle() const {
        for (int i = 0; i < 1000; ++i) {
            if (finished_.load() == connections_.load()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    void AcceptLoop() {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) continue;
            const int handle = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (handle < 0) continue;
            ++connections_;
            const timeval wait{5, 0};
            setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
            conversation_(handle);
            close(handle);
            ++finished_;
        }
    }

    Conversation conversation_;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> finished_{0};
    std::thread thread_;
};

}  // namespace servertest
