#pragma once
// A scripted socket table for the layer's tests: the system's calls, except
// that sends and receives can be made to fail, to pass fewer bytes or to be
// interrupted, as the test says; every send and receive is recorded, so the
// pieces a frame went out in can be seen. Installed for its lifetime.
#include <sys/socket.h>

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "server/sockets/SocketCalls.h"

namespace servertest {

struct RecordedSend {
    // Bytes of the connection sent before this call.
    std::size_t offset = 0;
    // Bytes the call offered.
    std::size_t length = 0;
    // What the call returned (-1 for a failure).
    long result = 0;
    int error = 0;
};

struct RecordedReceive {
    std::size_t length = 0;
    long result = 0;
};

class ScriptedSocketCalls {
public:
    ScriptedSocketCalls();
    ~ScriptedSocketCalls();
    ScriptedSocketCalls(const ScriptedSocketCalls&) = delete;
    ScriptedSocketCalls& operator=(const ScriptedSocketCalls&) = delete;

    // The next `times` sends fail with `error` (times < 0: every send).
    void FailSends(int error, int times);
    // Each send passes at most `bytes` (0: no limit).
    void LimitSends(std::size_t bytes);
    // The next `times` receives fail with `error`.
    void FailReceives(int error, int times);
    // Counts the closes asked for, without closing anything.
    void KeepDescriptorsOpen() { keepOpen_ = true; }

    std::vector<RecordedSend> Sends() const;
    std::vector<RecordedReceive> Receives() const;
    int Closes() const;
    int Shutdowns() const;

    struct Failure {
        int error;
        int times;
    };

private:
    ssize_t SendMessage(int handle, const msghdr* message, int flags);
    ssize_t Receive(int handle, void* bytes, size_t length, int flags);

    SocketCalls calls_;
    mutable std::mutex lock_;
    std::deque<Failure> sendFailures_;
    std::deque<Failure> receiveFailures_;
    std::size_t sendLimit_ = 0;
    std::size_t sentSoFar_ = 0;
    bool keepOpen_ = false;
    int closes_ = 0;
    int shutdowns_ = 0;
    std::vector<RecordedSend> sends_;
    std::vector<RecordedReceive> receives_;
};

}  // namespace servertest
