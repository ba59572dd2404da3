#pragma once
// Frames, the only unit on a relay connection: a payload length (unsigned
// 32-bit, little-endian, not counting itself) followed by the payload. A
// reader takes exactly one frame per read. The operations keep no state
// between calls; a socket is written and read by one thread at a time.
//
// Failures are a false result and one error line
// ("* <line>|WinsockFile::Write <message>"); the socket is left to the
// caller.
#include <chrono>
#include <cstdint>

#include "foundation/text/String.h"
#include "server/sockets/Sockets.h"
#include "server/wire/NetBuffer.h"

class WinsockFile {
public:
    // Largest piece a frame is sent in.
    static constexpr std::uint32_t kPieceBytes = 32768;
    // A received frame's buffer is sized from its header up to this much;
    // beyond it the buffer grows only as the bytes arrive.
    static constexpr std::uint32_t kTrustedHeaderBytes = 65536;
    // Default bound of a received frame's length (256 MiB).
    static constexpr std::uint32_t kDefaultFrameCap = 256u << 20;

    // Sends one frame holding `length` bytes. A length of 2^31 or more
    // (beyond the protocol's signed sizes) is refused. Lack of buffer space
    // is retried with growing pauses, up to the no-buffer-space limit.
    static bool Write(SocketHandle handle, const void* bytes, std::uint32_t length);
    // Receives one frame into the buffer (its size becomes the frame's
    // length). A length of 2^31 or more, or above the frame cap, is refused
    // before anything is allocated for it.
    static bool Read(SocketHandle handle, NetBuffer& buffer);

    // Process settings.
    static void SetFrameCap(std::uint32_t bytes);
    static std::uint32_t FrameCap();
    static void SetNoBufferSpaceLimit(std::chrono::milliseconds limit);
};

// The text copied into the buffer (NetBuffer::AssignString), then written.
bool SendStringFrame(SocketHandle handle, NetBuffer& buffer, const String& text);
// The buffer's bytes as one frame.
bool SendBufferFrame(SocketHandle handle, const NetBuffer& buffer);
// The text's bytes and its terminating NUL as one frame; no buffer.
bool SendStringFrameWithNul(SocketHandle handle, const String& text);
