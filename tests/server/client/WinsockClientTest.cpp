// The relay client against the tests' own relay server on loopback: the
// conversation as the server sees it, the replies that make the client
// reconnect, the bounded recovery, time-outs, and a closed socket's number
// that is never closed twice.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "server/client/WinsockClient.h"
#include "server/support/TestRelayServer.h"
#include "server/wire/PortConfig.h"
#include "support/LogCapture.h"
#include "support/LoopbackPort.h"
#include "support/Watchdog.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using servertest::Exchange;
using servertest::ExchangeKind;
using servertest::RecordedFrame;
using servertest::Reply;
using servertest::TestRelayServer;

constexpr int kTimeOutMs = 200;

class RelayClient : public ::testing::Test {
protected:
    void SetUp() override {
        SetSocketTimeouts({kTimeOutMs, kTimeOutMs, kTimeOutMs});
        std::random_device random;
        folder_ = fs::current_path() / ("relay-" + std::to_string(random()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        SetSocketTimeouts({});
        fs::remove_all(folder_);
    }
    // The clients of the test connect to `port`.
    void UsePort(int port) {
        const std::string path = (folder_ / "Port.cfg").string();
        std::ofstream(path) << "<ConnectionPort Value=\"" << port << "\"/>\n<ShouldUpdate Value=\"0\"/>\n";
        PortConfig::Initialize(path);
        ASSERT_EQ(PortConfig::GetConnectionPort(), port);
    }
    static int Count(const testsupport::LogCapture& log, const std::string& text) {
        int count = 0;
        for (const std::string& message : log.Messages())
            if (message.find(text) != std::string::npos) ++count;
        return count;
    }
    static bool EndsWith(const testsupport::LogCapture& log, const std::string& text) {
        for (const std::string& message : log.Messages())
            if (message.size() >= text.size() && message.compare(message.size() - text.size(), text.size(), text) == 0)
                return true;
        return false;
    }

    testsupport::Watchdog watchdog_{std::chrono::seconds(60)};
    fs::path folder_;
};

TEST_F(RelayClient, TheServerSeesAPlainKeepAliveAndHandshakeThenScrambledTexts) {
    TestRelayServer server;
    ASSERT_TRUE(server.Listening());
    UsePort(server.Port());
    testsupport::LogCapture log;
    WinsockClient client("127.0.0.1");
    ASSERT_TRUE(client.Connect(false));
    EXPECT_TRUE(client.IsScrambled());
    EXPECT_EQ(client.ReportedName(), "A1");
    EXPECT_EQ(client.PeerAddress(), "127.0.0.1");
    EXPECT_EQ(client.Port(), server.Port());
    EXPECT_EQ(client.LogCategoryPrefix(), "127.0.0.1|1|1| ");
    EXPECT_EQ(Count(log, "New Seed: 12345"), 1);

    ASSERT_TRUE(client.SendText("Which page?"));
    client.KeepAlive();
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(client.ReportedName(), "A1") << "the scrambled reply descrambled";
    ASSERT_TRUE(server.WaitForFrames(4));
    const std::vector<RecordedFrame> frames = server.Frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].raw, "Fall in: " + client.LocalAddress());
    EXPECT_FALSE(frames[0].scrambled);
    EXPECT_EQ(frames[1].raw.rfind("Do it better, faster, stronger: ", 0), 0u);
    EXPECT_TRUE(String(frames[1].raw.substr(32)).IsInteger()) << frames[1].raw;
    EXPECT_TRUE(frames[2].scrambled);
    EXPECT_NE(frames[2].raw, "Which page?");
    EXPECT_EQ(frames[2].plain, "Which page?");
    EXPECT_EQ(frames[3].plain, "Fall in: " + client.LocalAddress());
    EXPECT_NE(frames[3].raw, frames[3].plain);
}

struct HandshakeCase {
    std::string reply;
    std::string line;
};

TEST_F(RelayClient, HandshakeRepliesGiveTheirSeedOrAReconnect) {
    const std::string prefix = TestRelayServer::HandshakePrefix();
    const std::vector<HandshakeCase> cases = {
        {std::string(30, 'r'), "Major Issue A: " + std::string(30, 'r')},
        {prefix, "Major Issue B: "},
        {prefix + "abc", "Major Issue B: abc"},
        {prefix + " 42", "New Seed: 0"},
        {prefix + "-7", "New Seed: -7"},
        {prefix + "12ab", "New Seed: 12"},
    };
    for (const HandshakeCase& c : cases) {
        // Only the first handshake answers so; the reconnection then meets
        // a proper server.
        TestRelayServer server([&c](const Exchange& exchange) {
            if (exchange.kind == ExchangeKind::Handshake && exchange.kindIndex == 0) return Reply::Of(c.reply);
            return Reply::Proper();
        });
        UsePort(server.Port());
        testsupport::LogCapture log;
        WinsockClient client("127.0.0.1");
        EXPECT_TRUE(client.Connect(false)) << c.reply;
        EXPECT_TRUE(EndsWith(log, c.line)) << c.reply;
        EXPECT_TRUE(client.IsScrambled()) << c.reply;
        const bool reconnects = c.line.rfind("Major", 0) == 0;
        EXPECT_EQ(server.Connections(), reconnects ? 2 : 1) << c.reply;
        if (reconnects) {
            EXPECT_EQ(Count(log, "New Seed: 12345"), 1) << c.reply;
        }
        // The conversation goes on in step with the server's keystream.
        client.KeepAlive();
        EXPECT_EQ(client.ReportedName(), "A1") << c.reply;
        EXPECT_EQ(server.Connections(), reconnects ? 2 : 1) << c.reply;
    }
}

TEST_F(RelayClient, AKeepAliveReplyMustBeginWithReportingForDuty) {
    TestRelayServer server([](const Exchange& exchange) {
        if (exchange.kind == ExchangeKind::KeepAlive && exchange.kindIndex == 1)
            return Reply::Of("xReporting for Duty: B2");
        return Reply::Proper();
    });
    UsePort(server.Port());
    WinsockClient client("127.0.0.1");
    ASSERT_TRUE(client.Connect(false));
    testsupport::LogCapture log;
    client.KeepAlive();
    EXPECT_TRUE(EndsWith(log, "|WinsockClient::KeepAlive Improper KeepAlive response: xReporting for Duty: B2"));
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_TRUE(client.IsConnected());
    EXPECT_TRUE(client.IsScrambled());
    EXPECT_EQ(client.ReportedName(), "A1");
}

TEST_F(RelayClient, AfterAReconnectTheFirstKeepAliveIsPlainAndGoodbyeWasScrambled) {
    TestRelayServer server;
    UsePort(server.Port());
    WinsockClient client("127.0.0.1");
    ASSERT_TRUE(client.Connect(false));
    ASSERT_TRUE(client.IsScrambled());
    client.Disconnect();
    EXPECT_FALSE(client.IsConnected());
    ASSERT_TRUE(client.Connect(false));
    ASSERT_TRUE(server.WaitForFrames(5));
    const std::vector<RecordedFrame> first = server.FramesOf(0);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_TRUE(first[2].scrambled);
    EXPECT_EQ(first[2].plain, "Goodbye.");
    EXPECT_NE(first[2].raw, "Goodbye.");
    const std::vector<RecordedFrame> second = server.FramesOf(1);
    ASSERT_GE(second.size(), 1u);
    EXPECT_FALSE(second[0].scrambled);
    EXPECT_EQ(second[0].raw, "Fall in: " + client.LocalAddress());
}

TEST_F(RelayClient, AServerThatStaysDownIsLoggedOnceUntilASuccess) {
    const int port = testsupport::FreeLoopbackPort();
    UsePort(port);
    testsupport::LogCapture log;
    WinsockClient client("127.0.0.1");
    for (int attempt = 0; attempt < 10; ++attempt) EXPECT_FALSE(client.Connect(false));
    const std::string refused = "|WinsockClient::Connect Connect Failed with: 10061 WSAECONNREFUSED";
    EXPECT_EQ(Count(log, refused), 1);
    {
        TestRelayServer::Options options;
        options.port = port;
        TestRelayServer server({}, options);
        ASSERT_TRUE(server.Listening());
        EXPECT_TRUE(client.Connect(false));
        client.Disconnect();
    }
    EXPECT_FALSE(client.Connect(false));
    EXPECT_FALSE(client.Connect(false));
    EXPECT_EQ(Count(log, refused), 2);
}

TEST_F(RelayClient, AnUnknownHostIsNotFound) {
    UsePort(63026);
    testsupport::LogCapture log;
    WinsockClient client("nohost.invalid");
    EXPECT_FALSE(client.Connect(false));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_TRUE(EndsWith(log, "|WinsockClient::Connect Connect Failed with: 11001 WSAHOST_NOT_FOUND"));
}

TEST_F(RelayClient, AClosedSocketsNumberIsNeverClosedAgain) {
    TestRelayServer server;
    UsePort(server.Port());
    WinsockClient client("127.0.0.1");
    ASSERT_TRUE(client.Connect(false));
    const int number = client.Socket();
    testsupport::LogCapture log;
    EXPECT_EQ(client.ErrorCode(10054), "WSAECONNRESET");
    EXPECT_FALSE(client.IsConnected());
    EXPECT_TRUE(EndsWith(log, "|WinsockClient::ErrorCode ")) << "the connected client says it dropped";
    // Another part of the program opens a file and gets the number.
    const std::string path = (folder_ / "other.txt").string();
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_EQ(file, number);
    ASSERT_EQ(write(file, "kept", 4), 4);
    client.Disconnect();
    EXPECT_TRUE(EndsWith(log, "|WinsockClient::Disconnect Shutdown Failed with: 10038 WSAENOTSOCK"));
    EXPECT_NE(fcntl(file, F_GETFD), -1) << "the file was closed";
    char bytes[8] = {};
    EXPECT_EQ(pread(file, bytes, sizeof bytes, 0), 4);
    EXPECT_EQ(std::string(bytes, 4), "kept");
    close(file);
}

TEST_F(RelayClient, ServerAnsweringWronglyForeverIsGivenUpAfterThreeNestedAttempts) {
    std::atomic<int> handshakes{0};
    TestRelayServer server([&handshakes](const Exchange& exchange) {
        if (exchange.kind == ExchangeKind::KeepAlive) return Reply::Of("Not on duty");
        if (exchange.kind == ExchangeKind::Handshake) {
            ++handshakes;
            return Reply::Of("short");
        }
        return Reply::Proper();
    });
    UsePort(server.Port());
    testsupport::LogCapture log;
    WinsockClient client("127.0.0.1");
    client.KeepAlive();
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(Count(log, "Connecting to: 127.0.0.1"), 3);
    EXPECT_EQ(Count(log, "Giving up reconnecting for now"), 1);
    const int connections = server.Connections();
    EXPECT_EQ(connections, 3);
    client.KeepAlive();
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(server.Connections(), connections + 3) << "the next keep-alive tries again";
    EXPECT_EQ(Count(log, "Giving up reconnecting for now"), 2);
}

TEST_F(RelayClient, ASilentServerCostsABoundedNumberOfTimeOuts) {
    TestRelayServer server([](const Exchange& exchange) {
        // Proper until the client is connected and scrambled, silent after.
        return exchange.connection == 0 && exchange.kind != ExchangeKind::Other && exchange.kindIndex == 0
                   ? Reply::Proper()
                   : Reply::Silence();
    });
    UsePort(server.Port());
    WinsockClient client("127.0.0.1");
    ASSERT_TRUE(client.Connect(false));
    const auto start = Clock::now();
    client.KeepAlive();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_LT(took.count(), 4 * kTimeOutMs + 100);
}

TEST_F(RelayClient, AFailedHandshakeReadLeavesTheLinkConnectedAndPlain) {
    TestRelayServer server([](const Exchange& exchange) {
        if (exchange.kind == ExchangeKind::Handshake && exchange.kindIndex == 0) return Reply::CloseMidFrame();
        return Reply::Proper();
    });
    UsePort(server.Port());
    testsupport::LogCapture log;
    WinsockClient client("127.0.0.1");
    EXPECT_TRUE(client.Connect(false));
    EXPECT_TRUE(client.IsConnected());
    EXPECT_FALSE(client.IsScrambled());
    EXPECT_TRUE(EndsWith(log, "|WinsockFile::Read READ ERROR 5 10 WSAECONNRESET"));
    // The next keep-alive finds the link gone and reconnects, plain first.
    client.KeepAlive();
    EXPECT_TRUE(client.IsConnected());
    EXPECT_TRUE(client.IsScrambled());
    EXPECT_EQ(server.Connections(), 2);
}

TEST_F(RelayClient, AReplyWhoseHeaderArrivesInTwoPartsIsRead) {
    TestRelayServer server([](const Exchange& exchange) {
        return exchange.kind == ExchangeKind::KeepAlive ? Reply::SplitHeader() : Reply::Proper();
    });
    UsePort(server.Port());
    WinsockClient client("127.0.0.1");
    ASSERT_TRUE(client.Connect(false));
    client.KeepAlive();
    EXPECT_EQ(client.ReportedName(), "A1");
    EXPECT_EQ(server.Connections(), 1);
}

TEST_F(RelayClient, HostileLengthsEndTheExchangeAndTheClientHeals) {
    for (const std::uint32_t announced : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
        TestRelayServer server([announced](const Exchange& exchange) {
            if (exchange.kind == ExchangeKind::KeepAlive && exchange.kindIndex == 1) return Reply::Announce(announced);
            return Reply::Proper();
        });
        UsePort(server.Port());
        testsupport::LogCapture log;
        WinsockClient client("127.0.0.1");
        ASSERT_TRUE(client.Connect(false));
        const auto start = Clock::now();
        client.KeepAlive();
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
                  2 * kTimeOutMs);
        EXPECT_TRUE(EndsWith(log, "READ ERROR frame of " + std::to_string(announced) + " bytes refused"));
        EXPECT_TRUE(EndsWith(log, "|WinsockClient::KeepAlive Failed reading for KeepAlive"));
        EXPECT_TRUE(client.IsConnected());
        EXPECT_EQ(server.Connections(), 2);
    }
}

}  // namespace
