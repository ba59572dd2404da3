/*
 * Stands between the socket layer and the system's calls, so that a test can make sends and
 * receives fail or go out in pieces and can look at what was tried. The constructor installs a
 * table whose sendmsg, recv, close and shutdown come back to this object, and the destructor takes
 * it out again. Failures queued by the test are used up in order by the calls that follow. lock_
 * guards the queues, counters and records, which the test and the socket threads share.
 */
#include "server/support/ScriptedSocketCalls.h"

#include <cerrno>

namespace servertest {

// The lambdas hold this, and UseSocketCalls gets the address of calls_; the table is installed
// last, once its entries are set.
ScriptedSocketCalls::ScriptedSocketCalls() : calls_(SystemSocketCalls()) {
    calls_.sendmsg = [this](int handle, const msghdr* message, int flags) { return SendMessage(handle, message, flags); };
    calls_.recv = [this](int handle, void* bytes, size_t length, int flags) {
        return Receive(handle, bytes, length, flags);
    };
    calls_.close = [this](int handle) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            ++closes_;
            if (keepOpen_) return 0;
        }
        return SystemSocketCalls().close(handle);
    };
    calls_.shutdown = [this](int handle, int how) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            ++shutdowns_;
        }
        return SystemSocketCalls().shutdown(handle, how);
    };
    UseSocketCalls(&calls_);
}

ScriptedSocketCalls::~ScriptedSocketCalls() { UseSocketCalls(nullptr); }

void ScriptedSocketCalls::FailSends(int error, int times) {
    std::lock_guard<std::mutex> hold(lock_);
    sendFailures_.push_back({error, times});
}

void ScriptedSocketCalls::LimitSends(std::size_t bytes) {
    std::lock_guard<std::mutex> hold(lock_);
    sendLimit_ = bytes;
}

void ScriptedSocketCalls::FailReceives(int error, int times) {
    std::lock_guard<std::mutex> hold(lock_);
    receiveFailures_.push_back({error, times});
}

std::vector<RecordedSend> ScriptedSocketCalls::Sends() const {
    std::lock_guard<std::mutex> hold(lock_);
    return sends_;
}

std::vector<RecordedReceive> ScriptedSocketCalls::Receives() const {
    std::lock_guard<std::mutex> hold(lock_);
    return receives_;
}

int ScriptedSocketCalls::Closes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return closes_;
}

int ScriptedSocketCalls::Shutdowns() const {
    std::lock_guard<std::mutex> hold(lock_);
    return shutdowns_;
}

namespace {

// The error of the next scripted failure, or 0 when none is due.
int TakeFailure(std::deque<ScriptedSocketCalls::Failure>& failures) {
    if (failures.empty()) return 0;
    ScriptedSocketCalls::Failure& next = failures.front();
    const int error = next.error;
    // A count of 2 fails two calls and then the entry goes. A negative count stays in front, so
    // failures queued after it are not reached.
    if (next.times > 0 && --next.times == 0) failures.pop_front();
    return error;
}

}  // namespace

ssize_t ScriptedSocketCalls::SendMessage(int handle, const msghdr* message, int flags) {
    std::lock_guard<std::mutex> hold(lock_);
    std::size_t offered = 0;
    for (std::size_t i = 0; i < message->msg_iovlen; ++i) offered += message->msg_iov[i].iov_len;
    RecordedSend record{sentSoFar_, offered, -1, 0};
    if (const int error = TakeFailure(sendFailures_)) {
        record.error = error;
        sends_.push_back(record);
        errno = error;
        return -1;
    }
    msghdr limited = *message;
    std::vector<iovec> pieces(message->msg_iov, message->msg_iov + message->msg_iovlen);
    if (sendLimit_ > 0) {
        std::size_t left = sendLimit_;
        // With a limit of 5, pieces of 4 and 10 bytes become 4 and 1, and further ones become
        // empty. The caller's own iovec array stays untouched.
        for (iovec& piece : pieces) {
            if (piece.iov_len > left) piece.iov_len = left;
            left -= piece.iov_len;
        }
    }
    limited.msg_iov = pieces.data();
    const ssize_t sent = SystemSocketCalls().sendmsg(handle, &limited, flags);
    record.result = sent;
    record.error = sent < 0 ? errno : 0;
    if (sent > 0) sentSoFar_ += std::size_t(sent);
    sends_.push_back(record);
    // errno is set again because recording the call may have changed it.
    if (sent < 0) errno = record.error;
    return sent;
}

ssize_t ScriptedSocketCalls::Receive(int handle, void* bytes, size_t length, int flags) {
    std::unique_lock<std::mutex> hold(lock_);
    if (const int error = TakeFailure(receiveFailures_)) {
        receives_.push_back({length, -1});
        errno = error;
        return -1;
    }
    // The lock is let go for the call itself, as a receive that waits would hold up sends and
    // counters on other threads.
    hold.unlock();
    const ssize_t received = SystemSocketCalls().recv(handle, bytes, length, flags);
    const int error = errno;
    hold.lock();
    receives_.push_back({length, long(received)});
    errno = error;
    return received;
}

}  // namespace servertest
