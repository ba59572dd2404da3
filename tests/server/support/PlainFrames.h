#pragma once
// Plain frames written and read directly on a test's own socket end: a
// little-endian 32-bit length and the payload.
#include <sys/socket.h>

#include <cstdint>
#include <string>

#include "server/wire/NetBuffer.h"
#include "server/wire/WinsockFile.h"

namespace servertest {

inline bool WritePlainFrame(int handle, const std::string& payload) {
    const std::uint32_t n = std::uint32_t(payload.size());
    const std::string frame = std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + payload;
    std::size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t now = send(handle, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (now <= 0) return false;
        sent += std::size_t(now);
    }
    return true;
}

// The frame's payload, or "<none>" when none arrived.
inline std::string ReadPlainFrame(int handle) {
    NetBuffer buffer;
    if (!WinsockFile::Read(handle, buffer)) return "<none>";
    return buffer.ToString();
}

// The sender's side of one file conversation: name, size, with the hash its
// 64 bytes and the answer, the data unless declined, then the receiver's
// answer. False when a frame could not be written or read.
inline bool OfferPlainFile(int handle, const std::string& name, const std::string& data, bool withHash) {
    if (!WritePlainFrame(handle, name) || !WritePlainFrame(handle, std::to_string(data.size()))) return false;
    if (withHash) {
        std::string hash(64, '\0');
        for (std::size_t i = 0; i < data.size(); ++i) hash[i % 64] = char(hash[i % 64] ^ data[i]);
        if (!WritePlainFrame(handle, hash)) return false;
        const std::string answer = ReadPlainFrame(handle);
        if (answer == "No") return true;
        if (answer != "Yes") return false;
    }
    return WritePlainFrame(handle, data) && ReadPlainFrame(handle).rfind("Got It In ", 0) == 0;
}

}  // namespace servertest
