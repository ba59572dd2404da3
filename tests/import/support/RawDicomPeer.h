#pragma once
// A peer that speaks the DICOM upper layer byte by byte: PDUs, items and
// command sets built by hand, for peers that break the protocol or pace
// their bytes as no toolkit would.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "import/support/DicomFixtures.h"

namespace importtest {

inline std::string Big16(std::uint16_t value) { return {char(value >> 8), char(value & 0xFF)}; }
inline std::string Big32(std::uint32_t value) { return Big16(std::uint16_t(value >> 16)) + Big16(std::uint16_t(value)); }
inline std::string Little16(std::uint16_t value) { return {char(value & 0xFF), char(value >> 8)}; }
inline std::string Little32(std::uint32_t value) {
    return Little16(std::uint16_t(value)) + Little16(std::uint16_t(value >> 16));
}

// An explicit-VR little-endian element with a 16-bit length, its value
// padded to an even length.
inline std::string ShortElement(std::uint16_t group, std::uint16_t element, const char* vr, std::string value) {
    if (value.size() % 2) value += '\0';
    return Little16(group) + Little16(element) + vr + Little16(std::uint16_t(value.size())) + value;
}

inline std::string Pdu(unsigned char type, const std::string& body) {
    return std::string{char(type), '\0'} + Big32(std::uint32_t(body.size())) + body;
}

inline std::string Item(unsigned char type, const std::string& body) {
    return std::string{char(type), '\0'} + Big16(std::uint16_t(body.size())) + body;
}

inline std::string Title(const std::string& title) { return title + std::string(16 - title.size(), ' '); }

// CT Image Storage in `transferSyntax` as presentation context 1.
inline std::string AssociateRequest(const char* transferSyntax = UID_LittleEndianExplicitTransferSyntax) {
    const std::string context =
        std::string{1, 0, 0, 0} + Item(0x30, UID_CTImageStorage) + Item(0x40, transferSyntax);
    return Pdu(0x01, Big16(1) + Big16(0) + Title("TESTSCP") + Title("RAWSCU") + std::string(32, '\0') +
                         Item(0x10, "1.2.840.10008.3.1.1.1") + Item(0x20, context) +
                         Item(0x50, Item(0x51, Big32(16384))));
}

// One element of an implicit-VR little-endian command set.
inline std::string CommandElement(std::uint16_t element, std::string value) {
    if (value.size() % 2) value += '\0';
    return Little16(0) + Little16(element) + Little32(std::uint32_t(value.size())) + value;
}

inline std::string StoreCommand() {
    const std::string body = CommandElement(0x0002, UID_CTImageStorage) + CommandElement(0x0100, Little16(1)) +
                             CommandElement(0x0110, Little16(7)) + CommandElement(0x0700, Little16(0)) +
                             CommandElement(0x0800, Little16(0)) + CommandElement(0x1000, "1.2.3.4.5.6.7");
    return CommandElement(0x0000, Little32(std::uint32_t(body.size()))) + body;
}

// A presentation data value of context 1: `header` bit 0 marks a command,
// bit 1 the last fragment.
inline std::string Pdv(unsigned char header, const std::string& data) {
    return Big32(std::uint32_t(data.size() + 2)) + std::string{1, char(header)} + data;
}

// The data set bytes of a CT fixture, after its meta header.
inline std::string CtDatasetBytes() {
    std::ifstream file(FixtureFiles("ct").front().c_str(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto metaLength = std::uint32_t(std::uint8_t(bytes[140])) | std::uint32_t(std::uint8_t(bytes[141])) << 8 |
                            std::uint32_t(std::uint8_t(bytes[142])) << 16 |
                            std::uint32_t(std::uint8_t(bytes[143])) << 24;
    return bytes.substr(144 + metaLength);
}

class RawPeer {
public:
    explicit RawPeer(int port) : handle(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawPeer() { close(handle); }

    bool Send(const std::string& bytes) {
        return connected && send(handle, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    // The type of the next PDU the server sends, its body skipped; -1 when
    // the connection ends or nothing comes within 10 s.
    int ReceivePduType() {
        std::string header = Receive(6);
        if (header.size() != 6) return -1;
        const std::uint32_t length = std::uint32_t(std::uint8_t(header[2])) << 24 |
                                     std::uint32_t(std::uint8_t(header[3])) << 16 |
                                     std::uint32_t(std::uint8_t(header[4])) << 8 | std::uint8_t(header[5]);
        return Receive(length).size() == length ? std::uint8_t(header[0]) : -1;
    }

    // The Status (0000,0900) of the command the server sends next, in one
    // P-DATA-TF PDU as DCMTK sends a response; -1 when none comes.
    int ReceiveCommandStatus() {
        const std::string header = Receive(6);
        if (header.size() != 6 || header[0] != 0x04) return -1;
        const std::uint32_t length = std::uint32_t(std::uint8_t(header[2])) << 24 |
                                     std::uint32_t(std::uint8_t(header[3])) << 16 |
                                     std::uint32_t(std::uint8_t(header[4])) << 8 | std::uint8_t(header[5]);
        const std::string body = Receive(length);
        if (body.size() != length) return -1;
        // The PDV item's header, then implicit-VR elements: tag, length, value.
        std::size_t at = 6;
        while (at + 8 <= body.size()) {
            const auto byte = [&](std::size_t index) { return std::uint32_t(std::uint8_t(body[index])); };
            const std::uint32_t element = byte(at + 2) | byte(at + 3) << 8;
            const std::uint32_t size = byte(at + 4) | byte(at + 5) << 8 | byte(at + 6) << 16 | byte(at + 7) << 24;
            if (element == 0x0900 && size == 2 && at + 10 <= body.size()) return int(byte(at + 8) | byte(at + 9) << 8);
            at += 8 + size;
        }
        return -1;
    }

    // True when the server ends the connection within 10 s, whatever it
    // sends before (an A-ABORT, say).
    bool ClosedByServer() {
        while (true) {
            pollfd waiting{handle, POLLIN, 0};
            if (poll(&waiting, 1, 10000) != 1) return false;
            char buffer[512];
            const ssize_t got = recv(handle, buffer, sizeof buffer, 0);
            if (got <= 0) return true;
        }
    }

private:
    std::string Receive(std::size_t count) {
        std::string bytes;
        while (bytes.size() < count) {
            pollfd waiting{handle, POLLIN, 0};
            if (poll(&waiting, 1, 10000) != 1) break;
            char buffer[4096];
            const ssize_t got = recv(handle, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
            if (got <= 0) break;
            bytes.append(buffer, std::size_t(got));
        }
        return bytes;
    }

    int handle;
    bool connected = false;
};

}  // namespace importtest
