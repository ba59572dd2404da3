#pragma once
// What a server needs of its connections beyond the DICOM library: taking
// the next connection off a listening socket without waiting on the peer,
// naming the peer for the log, and ending a connection from another thread.
#include "foundation/text/String.h"

constexpr int NoConnectionWaiting = -1;
constexpr int AcceptFailed = -2;

// Waits up to `timeoutMilliseconds` for a connection on the listening
// socket and accepts it. Answers the connected socket (blocking,
// close-on-exec), NoConnectionWaiting when none came in time, or
// AcceptFailed when one waits but cannot be taken (a full descriptor
// table, say).
int AcceptWaitingConnection(int listeningSocket, int timeoutMilliseconds);

// The peer's address and port, "127.0.0.1:50412"; "unknown peer" when the
// socket has none.
String PeerAddressText(int socketHandle);

// Ends both directions of a connection: a read or write another thread is
// blocked in returns at once. The handle stays open until CloseSocket.
void ShutdownSocket(int socketHandle);

void CloseSocket(int socketHandle);
