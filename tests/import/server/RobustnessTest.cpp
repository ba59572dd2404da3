/*
 * Confronts the server with malformed bytes, a silent connection and senders killed at work, then
 * checks that it still answers an echo. The malformed cases go through a plain socket, so headers
 * arrive exactly as written, and each gets a fresh server. After the killed senders, the files
 * left behind are loaded one by one and their number is compared with what the server reported as
 * received.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "import/support/StoreServerFixture.h"

namespace {

using namespace importtest;

// The caller owns the returned handle and has to close it; a failed connect is recorded but the
// handle is returned all the same.
int ConnectTo(int port) {
    const int handle = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return handle;
}

void SendAndClose(int port, const std::string& bytes) {
    const int handle = ConnectTo(port);
    // MSG_NOSIGNAL turns a write to a connection the server has already closed into an error,
    // where SIGPIPE would end the whole test process.
    EXPECT_EQ(send(handle, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    close(handle);
}

struct PeerCase {
    std::string name;
    std::string bytes;
};

void PrintTo(const PeerCase& peer, std::ostream* out) { *out << peer.name; }

// The length is given apart from the body so that a header can lie about it. It is written high
// byte first: 6 becomes 00 00 00 06.
std::string Pdu(unsigned char type, std::uint32_t length, const std::string& body) {
    std::string pdu{static_cast<char>(type), '\0'};
    for (int shift = 24; shift >= 0; shift -= 8) pdu += static_cast<char>((length >> shift) & 0xFF);
    return pdu + body;
}

class BrokenPeer : public ::testing::TestWithParam<PeerCase> {};

TEST_P(BrokenPeer, LeavesTheServerAnswering) {
    RunningServer server("broken-" + GetParam().name, {LoopbackSetting(GetParam().name, FreePort())}, 2);
    SendAndClose(server.Port(), GetParam().bytes);
    EXPECT_EQ(Echo(server.Port()), 0);
    EXPECT_TRUE(FileNames(server.Scratch()).empty());
}

// The 4 GiB request declares 4,294,967,295 bytes and carries 64. The data case passes its size
// explicitly, as its literal begins with a zero byte that would otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    Peers, BrokenPeer,
    ::testing::Values(PeerCase{"Garbage", std::string("GET / HTTP/1.0\r\n\r\n") + std::string(4096, '\x5a')},
                      PeerCase{"AssociateRequestOf4GiB", Pdu(0x01, 0xFFFFFFFFu, std::string(64, '\0'))},
                      PeerCase{"DataBeforeAssociation", Pdu(0x04, 6, std::string("\0\0\0\x02\x01\x03", 6))},
                      PeerCase{"AbortBeforeAssociation", Pdu(0x07, 4, std::string(4, '\0'))},
                      PeerCase{"NothingAtAll", ""}),
    [](const ::testing::TestParamInfo<PeerCase>& info) { return info.param.name; });

TEST(IdlePeer, AConnectionThatSendsNothingDoesNotBlockOthers) {
    RunningServer server("idle", {LoopbackSetting("idle", FreePort())}, 2);
    const int idle = ConnectTo(server.Port());
    EXPECT_EQ(Echo(server.Port()), 0);
    // Kept open until the echo has been answered, since closing it earlier would leave nothing to
    // block on.
    close(idle);
}

TEST(KilledSender, LeavesOnlyWholeFilesAndNoTemporaries) {
    RunningServer server("killed-sender", {LoopbackSetting("killed-sender", FreePort())});
    const std::string folder = (FixtureRoot() / "ct").string();
    // Killed at different moments: mid-object, between objects, before a response.
    for (const char* delay : {"0.05", "0.1", "0.2", "0.3"})
        RunCommand("timeout -s KILL " + std::string(delay) + " storescu -aec TESTSCP +sd 127.0.0.1 " +
                   std::to_string(server.Port()) + " " + folder);
    EXPECT_EQ(Echo(server.Port()), 0);
    // How many objects land depends on when each sender was killed, so every file found is checked
    // and no fixed number is expected.
    for (const std::string& name : FileNames(server.Scratch())) {
        EXPECT_EQ(name.rfind(".reception-", 0), std::string::npos) << name;
        DcmFileFormat file;
        EXPECT_TRUE(file.loadFile((server.Scratch() / name).c_str()).good()) << name;
    }
    // A file without a report, or a report without a file, makes the two counts differ.
    EXPECT_EQ(FileNames(server.Scratch()).size(), server.Received().size());
}

}  // namespace
