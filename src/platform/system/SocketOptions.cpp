/*
 * Sets TCP options on single connections and the SIGPIPE disposition of the whole process; a
 * refused option is ignored, since both affect only timing.
 */
#include "platform/system/SocketOptions.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <csignal>

void SetSocketNoDelay(int socketHandle) {
    const int on = 1;
    setsockopt(socketHandle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void RearmSocketQuickAck(int socketHandle) {
    const int on = 1;
    setsockopt(socketHandle, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

void IgnoreBrokenPipeSignal() { std::signal(SIGPIPE, SIG_IGN); }
