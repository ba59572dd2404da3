#pragma once
// Frames, the only unit on a relay connection: a payload length (unsigned
// 32-bit, little-endian, not counting itself) followed by the payload. A
// reader takes exactly one frame per read. The operations keep no state
// between calls; a socket is written and read by one thread at a time.
//
// Failures are a false result and one error line
// ("* <line>|WinsockFile::Write <message>"); the socket is left to the
// caller.
//
// An object of the class is one file conversation (a name, a size, an
// optional 64-byte hash, the bytes, the receiver's answer); its operations
// live in files/, above the frames they are made of.
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/text/String.h"
#include "server/sockets/Sockets.h"
#include "server/wire/NetBuffer.h"

// Why a frame could not be read, for the log and for the caller's choice:
// after a refused length or a time-out the stream is out of step, after a
// close it is gone; neither is a socket error the socket did not have.
struct FrameError {
    enum class Kind { None, TooLarge, TimedOut, Closed, NoMemory, Socket };
    Kind kind = Kind::None;
    // TooLarge, NoMemory: the length the header announced.
    std::uint32_t announced = 0;
    // Socket: the Windows Sockets code.
    std::int32_t code = 0;

    bool Failed() const { return kind != Kind::None; }
    // "frame of <n> bytes refused", "timed out", "connection closed", "no
    // memory for a frame of <n> bytes", or the socket error's name.
    String Describe() const;
};

class WinsockFile {
public:
    // The announced name of a local path, given the path and two texts the
    // mapper may use (MakeUserFolderPath, MakeLogsPath).
    using NameMapper = std::function<String(const String&, const String&, const String&)>;

    // The name frame a sender whose file did not load sends in place of a
    // name; nothing follows it.
    static constexpr const char* kLoadFailedMarker = "MAJOR PROBLEM FILE COULDN'T LOAD";

    WinsockFile() = default;
    virtual ~WinsockFile();
    WinsockFile(const WinsockFile&) = delete;
    WinsockFile& operator=(const WinsockFile&) = delete;

    // The whole file (its 64-bit size); false for a missing or empty file,
    // one of 2^31 bytes or more (the conversation's sizes are signed 32-bit)
    // or one that yields fewer bytes than its size.
    bool Load(const String& path);
    bool LoadFrom(const String& path, std::int64_t size);
    std::int32_t GetSize() const { return std::int32_t(data.size()); }
    // 64 bytes: byte i of the file XORed into byte i mod 64. Empty for no data.
    String Hash() const;
    // Writes the data to the file the name gives, below the working
    // directory (or to the target Recv checked).
    bool SaveTo();

    // The sender's side: the file at `localPath`, announced as
    // mapper(localPath, a, b).
    bool Send(SocketHandle handle, bool withHash, const NameMapper& mapper, const String& localPath, const String& a,
              const String& b);
    // The receiver's side. With `expectedName` the announced name must be
    // that name (the file is written there, or at `saveAs` when set);
    // without it, it must lie below the working directory. A refused name
    // is drained and reported false. An announced size above `largestFile`
    // is refused before the data is read, and so is a data frame longer
    // than it; the stream is then out of step and the caller drops it.
    // Whatever happened, a large frame buffer is freed before returning.
    bool Recv(SocketHandle handle, bool withHash, const String* expectedName = nullptr);
    // Recv for a name that must lie inside `folder` of the working directory,
    // reached through no symbolic link (TargetConfined).
    bool RecvBelow(SocketHandle handle, bool withHash, const String& folder);

    String name;
    // Recv with an expected name: the path the accepted file is written to
    // instead (a temporary file of the caller's); empty for the name itself.
    String saveAs;
    // Recv: the largest file accepted; 0 for the frame cap.
    std::uint32_t largestFile = 0;
    // Why the last Recv failed, in words for the log; empty after a success.
    String failure;
    // Whether that failure left the stream out of step (a refused length, a
    // time-out, a close): the connection is of no further use.
    bool streamBroken = false;
    // The file's bytes for Send, Hash and SaveTo. Recv writes what it
    // received straight from `frames` and leaves this empty.
    std::vector<std::uint8_t> data;
    NetBuffer frames;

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
    // The same with a bound of the caller's (the lower of it and the frame
    // cap counts) and the reason of a failure in `error` when given.
    static bool Read(SocketHandle handle, NetBuffer& buffer, std::uint32_t bound, FrameError* error);

    // Process settings.
    static void SetFrameCap(std::uint32_t bytes);
    static std::uint32_t FrameCap();
    static void SetNoBufferSpaceLimit(std::chrono::milliseconds limit);

private:
    bool ReceiveConversation(SocketHandle handle, bool withHash, const String* expectedName);
    // Reads one frame of the conversation, bounded by `bound`; a failure
    // sets `failure` ("<what>: <reason>") and `streamBroken`.
    bool ReadPart(SocketHandle handle, const char* what, std::uint32_t bound);
    bool Fail(const String& reason, bool broken);
    // Writes the bytes where SaveTo writes.
    bool SaveBytes(const std::uint8_t* bytes, std::size_t size);

    // Native path SaveTo writes to, set once Recv accepted the name.
    std::string target_;
    // Set while RecvBelow runs.
    String confinedTo_;
};

// The text copied into the buffer (NetBuffer::AssignString), then written.
bool SendStringFrame(SocketHandle handle, NetBuffer& buffer, const String& text);
// The buffer's bytes as one frame.
bool SendBufferFrame(SocketHandle handle, const NetBuffer& buffer);
// The text's bytes and its terminating NUL as one frame; no buffer.
bool SendStringFrameWithNul(SocketHandle handle, const String& text);
