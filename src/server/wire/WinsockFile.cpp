#include "server/wire/WinsockFile.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "foundation/logging/Log.h"
#include "foundation/net/SocketErrorNames.h"

namespace {

std::atomic<std::uint32_t> frameCap{WinsockFile::kDefaultFrameCap};
std::atomic<long> noBufferSpaceLimitMs{10000};

constexpr std::uint32_t kLargestSignedSize = 0x7FFFFFFFu;

void WriteError(int line, const String& message) { Log(LogErrorLine(line, "WinsockFile::Write", message)); }
void ReadError(int line, const String& message) { Log(LogErrorLine(line, "WinsockFile::Read", message)); }

// Lack of buffer space is waited out with pauses growing from 1 ms, up to
// the process's limit; false once the limit has passed.
class NoBufferSpaceWait {
public:
    bool WaitAgain() {
        const auto now = std::chrono::steady_clock::now();
        if (!waiting_) {
            waiting_ = true;
            since_ = now;
        }
        if (now - since_ >= std::chrono::milliseconds(noBufferSpaceLimitMs.load())) return false;
        std::this_thread::sleep_for(pause_);
        pause_ = std::min(pause_ * 2, std::chrono::milliseconds(64));
        return true;
    }
    void Reset() {
        waiting_ = false;
        pause_ = std::chrono::milliseconds(1);
    }

private:
    bool waiting_ = false;
    std::chrono::steady_clock::time_point since_;
    std::chrono::milliseconds pause_{1};
};

}  // namespace

void WinsockFile::SetFrameCap(std::uint32_t bytes) { frameCap = bytes; }

std::uint32_t WinsockFile::FrameCap() { return frameCap.load(); }

void WinsockFile::SetNoBufferSpaceLimit(std::chrono::milliseconds limit) { noBufferSpaceLimitMs = long(limit.count()); }

bool WinsockFile::Write(SocketHandle handle, const void* bytes, std::uint32_t length) {
    if (length > kLargestSignedSize) {
        WriteError(__LINE__, "WRITE ERROR frame of " + String(length) + " bytes refused");
        return false;
    }
    const std::uint8_t header[4] = {std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(length >> 16),
                                    std::uint8_t(length >> 24)};
    const auto* payload = static_cast<const std::uint8_t*>(bytes);
    // The frame is the header and the payload, sent from where they lie
    // (no copy into one block); the pieces are cut from the whole frame.
    const std::uint32_t total = length + 4;
    std::uint32_t sent = 0;
    std::uint32_t backOff = 0;
    NoBufferSpaceWait wait;
    while (sent < total) {
        const std::uint32_t left = total - sent;
        // A back-off beyond what is left wraps to a large value, and then
        // the whole rest is asked for: a payload of a full piece or more is
        // never sent in smaller pieces.
        const std::uint32_t piece =
            std::min({left, kPieceBytes, std::max(left - backOff, std::min(length, kPieceBytes))});
        long result = 0;
        if (sent < 4) {
            const std::uint32_t headerPart = std::min(4 - sent, piece);
            result = SendTwo(handle, header + sent, headerPart, payload, piece - headerPart);
        } else {
            result = ::Send(handle, payload + (sent - 4), piece);
        }
        if (result == SOCKET_ERROR && WSAGetLastError() == WSAENOBUFS) {
            if (!wait.WaitAgain()) {
                WriteError(__LINE__, "WRITE ERROR 1 " + GetWinsockErrorName(WSAENOBUFS));
                return false;
            }
            backOff += 1024;
            continue;
        }
        if (result == 0) WSASetLastError(WSAECONNRESET);
        if (result <= 0) {
            WriteError(__LINE__, "WRITE ERROR 1 " + GetWinsockErrorName(WSAGetLastError()));
            return false;
        }
        wait.Reset();
        sent += std::uint32_t(result);
        std::this_thread::yield();
    }
    return true;
}

String FrameError::Describe() const {
    switch (kind) {
    case Kind::None: return "no error";
    case Kind::TooLarge: return "frame of " + String(announced) + " bytes refused";
    case Kind::TimedOut: return "timed out";
    case Kind::Closed: return "connection closed";
    case Kind::NoMemory: return "no memory for a frame of " + String(announced) + " bytes";
    case Kind::Socket: return GetWinsockErrorName(code);
    }
    return {};
}

bool WinsockFile::Read(SocketHandle handle, NetBuffer& buffer) { return Read(handle, buffer, frameCap.load(), nullptr); }

bool WinsockFile::Read(SocketHandle handle, NetBuffer& buffer, std::uint32_t bound, FrameError* error) {
    FrameError ignored;
    FrameError& why = error ? *error : ignored;
    why = {};
    // A failed receive: a close, the time-out or another socket error.
    const auto failedReceive = [&](long result) {
        if (result == 0) {
            why.kind = FrameError::Kind::Closed;
            WSASetLastError(WSAECONNRESET);
        } else if (WSAGetLastError() == WSAETIMEDOUT) {
            why.kind = FrameError::Kind::TimedOut;
        } else {
            why.kind = FrameError::Kind::Socket;
            why.code = WSAGetLastError();
        }
    };
    // TCP may split the header anywhere: it is read until whole.
    std::uint8_t header[4] = {};
    for (std::uint32_t got = 0; got < 4;) {
        const long result = ::Recv(handle, header + got, 4 - got);
        if (result <= 0) {
            failedReceive(result);
            ReadError(__LINE__, "READ ERROR " + GetWinsockErrorName(WSAGetLastError()));
            return false;
        }
        got += std::uint32_t(result);
    }
    const std::uint32_t size = std::uint32_t(header[0]) | std::uint32_t(header[1]) << 8 |
                               std::uint32_t(header[2]) << 16 | std::uint32_t(header[3]) << 24;
    if (size > kLargestSignedSize || size > frameCap.load() || size > bound) {
        why.kind = FrameError::Kind::TooLarge;
        why.announced = size;
        ReadError(__LINE__, "READ ERROR frame of " + String(size) + " bytes refused");
        return false;
    }
    const auto noMemory = [&] {
        why.kind = FrameError::Kind::NoMemory;
        why.announced = size;
        ReadError(__LINE__, "READ ERROR no memory for a frame of " + String(size) + " bytes");
        return false;
    };
    // Sized from the header only up to what a small frame needs (or the
    // buffer holds already); beyond that it grows as the bytes arrive, so
    // a length the peer never sends costs nothing.
    const std::size_t start = std::min<std::size_t>(size, std::max<std::size_t>(buffer.Capacity(), kTrustedHeaderBytes));
    if (!buffer.Resize(start)) return noMemory();
    std::uint32_t received = 0;
    std::uint32_t backOff = 0;
    NoBufferSpaceWait wait;
    while (received < size) {
        if (received == buffer.Size() &&
            !buffer.Resize(std::min<std::size_t>(size, std::max<std::size_t>(buffer.Size() * 2, 1))))
            return noMemory();
        const std::uint32_t left = size - received;
        std::uint32_t request = std::min(left, std::max(left - backOff, std::min(size, kPieceBytes)));
        request = std::min<std::uint32_t>(request, std::uint32_t(buffer.Size() - received));
        const long result = ::Recv(handle, buffer.Data() + received, request);
        if (result == SOCKET_ERROR && WSAGetLastError() == WSAENOBUFS && wait.WaitAgain()) {
            backOff += 1024;
            continue;
        }
        if (result == SOCKET_ERROR) {
            failedReceive(result);
            ReadError(__LINE__, "READ ERROR " + GetWinsockErrorName(WSAGetLastError()));
            return false;
        }
        if (result == 0) break;
        wait.Reset();
        received += std::uint32_t(result);
        std::this_thread::yield();
    }
    if (received != size) {
        // The peer closed before the frame was whole.
        failedReceive(0);
        ReadError(__LINE__, "READ ERROR " + String(received) + " " + String(size) + " " +
                                GetWinsockErrorName(WSAGetLastError()));
        return false;
    }
    return true;
}

bool SendStringFrame(SocketHandle handle, NetBuffer& buffer, const String& text) {
    buffer.AssignString(text);
    return SendBufferFrame(handle, buffer);
}

bool SendBufferFrame(SocketHandle handle, const NetBuffer& buffer) {
    return WinsockFile::Write(handle, buffer.Data(), std::uint32_t(buffer.Size()));
}

bool SendStringFrameWithNul(SocketHandle handle, const String& text) {
    // c_str() ends in the NUL that is sent as the last byte.
    if (text.size() >= kLargestSignedSize) return WinsockFile::Write(handle, nullptr, kLargestSignedSize + 1);
    return WinsockFile::Write(handle, text.c_str(), std::uint32_t(text.size() + 1));
}
