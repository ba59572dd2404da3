#pragma once
// The system calls under the socket layer, as one table that tests replace
// with a scripted one (refusals, short sends, interruptions, resets) and
// that records each call. The table in use is read once per call; a test
// installs its own before the code under test runs and puts the system's
// back after.
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <functional>

struct SocketCalls {
    std::function<int(int domain, int type, int protocol)> socket;
    std::function<int(int handle, const sockaddr* address, socklen_t length)> connect;
    std::function<int(pollfd* handles, nfds_t count, int timeoutMs)> poll;
    std::function<ssize_t(int handle, const msghdr* message, int flags)> sendmsg;
    std::function<ssize_t(int handle, void* bytes, size_t length, int flags)> recv;
    std::function<int(int handle, int how)> shutdown;
    std::function<int(int handle)> close;
};

// The system's own calls.
const SocketCalls& SystemSocketCalls();

// The table in use.
const SocketCalls& CurrentSocketCalls();
// Puts `calls` in use (nullptr: the system's); the table must outlive its
// use.
void UseSocketCalls(const SocketCalls* calls);
