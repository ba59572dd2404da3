#pragma once
// The server's own transport layers: every accepted socket sends at once
// (no Nagle delay) and, on plain connections, acknowledges at once after each
// read, so a sender waiting for an acknowledgement never stalls for the
// peer's delayed-ACK timer (40 ms per object). Every connection they make
// ends the calling thread's socket handoff, holds its peer to the lengths
// the server takes (PduLengthGuard) and leaves the connection watch just
// before its socket is closed.
#include <memory>

class ConnectionWatch;
class DcmTransportLayer;
class DcmTLSTransportLayer;

std::unique_ptr<DcmTransportLayer> MakeLowLatencyTransportLayer(ConnectionWatch& watch);
// An acceptor TLS layer that also sets the socket options; nothing when
// OpenSSL cannot be set up.
std::unique_ptr<DcmTLSTransportLayer> MakeLowLatencyTLSTransportLayer(ConnectionWatch& watch);
