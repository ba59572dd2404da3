#pragma once
// DCMTK builds an association only from a connection it accepts itself or
// from the one accepted socket named by its process-wide
// dcmExternalSocketHandle. The server accepts on its own thread and lets
// each association's thread build its association from the accepted
// socket, so the naming is serialised here: the name is set, DCMTK takes
// the socket into a connection (the server's transport layers call
// ReleaseSocketHandoff there) and the lock is let go before the peer's
// request is read, so one slow peer never delays another.
#include <functional>
#include <mutex>

// Runs `receive` (a call of ASC_receiveAssociation) with `socketHandle` as
// DCMTK's external socket. True when DCMTK took the socket into a
// connection, which then closes it; false when the caller still owns it.
bool ReceiveOnAcceptedSocket(int socketHandle, const std::function<void()>& receive);

// Called by the transport layers when DCMTK makes a connection: ends the
// calling thread's handoff, if it has one.
void ReleaseSocketHandoff();

// Held while a listening network is made or dropped: DCMTK makes none while
// an external socket is named.
std::unique_lock<std::mutex> LockSocketHandoff();
