// The process's relay interface over real client threads and the tests'
// relay servers: the server list, connecting, waiting for and judging file
// transfers, the status texts, and callers on several threads while the
// interface is replaced.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/connection/ServerInterface.h"
#include "server/queue/PageMailbox.h"
#include "server/sockets/Sockets.h"
#include "server/support/TestRelayServer.h"
#include "server/wire/PortConfig.h"
#include "support/LogCapture.h"
#include "support/LoopbackPort.h"
#include "support/Waiting.h"
#include "support/Watchdog.h"
#include "support/WorkingDirectoryScope.h"

namespace {

using Clock = std::chrono::steady_clock;
using servertest::Exchange;
using servertest::ExchangeKind;
using servertest::Reply;
using servertest::TestRelayServer;
using testsupport::WaitUntil;

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class RelayInterface : public ::testing::Test {
protected:
    void SetUp() override { SetSocketTimeouts({kTimeOutMs, kTimeOutMs, kTimeOutMs}); }
    void TearDown() override {
        DeleteServerInterface();
        SetSocketTimeouts({});
    }
    void UsePort(int port) {
        port_ = port;
        work_.WriteText("Port.cfg", "<ConnectionPort Value=\"" + std::to_string(port) + "\"/>\n<ShouldUpdate Value=\"0\"/>\n");
        PortConfig::Initialize(work_.Native("Port.cfg").string());
    }
    void ListServers(const std::string& text) { work_.WriteText("Viewer/Viewer.ini", text); }
    static bool Logged(const testsupport::LogCapture& log, const std::string& text) {
        for (const std::string& message : log.Messages())
            if (message.find(text) != std::string::npos) return true;
        return false;
    }
    static std::string StatusLine(int index, int port, bool connected, const char* name = "A1") {
        return std::to_string(index) + ") 127.0.0." + std::to_string(index) + " (" + (connected ? name : "") + ":" +
               std::to_string(port) + ") - " + (connected ? "Connected and Scrambled\n" : "Not Connected \n");
    }

    static constexpr int kTimeOutMs = 500;
    testsupport::Watchdog watchdog_{std::chrono::seconds(90)};
    testsupport::WorkingDirectoryScope work_;
    int port_ = 0;
};

TEST_F(RelayInterface, WithoutAServerListThereAreNoServers) {
    testsupport::LogCapture log;
    EXPECT_EQ(CreateServerInterface(), 0);
    EXPECT_TRUE(log.HasMessage(std::string(WorkingDirectory) + "\\Viewer\\Viewer.ini does not exist"));
    EXPECT_EQ(ServerInterface::GetStatusText(), "");
    EXPECT_EQ(ServerInterface::GetQueueReport(), "");
    EXPECT_FALSE(ServerInterface::IsConnected());
    EXPECT_FALSE(ServerInterface::IsUpdating());
    EXPECT_FALSE(ServerInterface::IsUpdateFinished());
    EXPECT_FALSE(ServerInterface::HasNewUpdates());
    EXPECT_FALSE(ServerInterface::HasUpdater()) << "no complete list, no updater";
}

TEST_F(RelayInterface, AShortListMakesTheClientsItNames) {
    UsePort(testsupport::FreeLoopbackPort());
    ListServers("3\n127.0.0.1\n127.0.0.2\n");
    testsupport::LogCapture log;
    EXPECT_EQ(CreateServerInterface(), 2);
    EXPECT_TRUE(log.HasMessage("Couldn't load MiddleMan host (2)"));
    EXPECT_FALSE(ServerInterface::HasUpdater()) << "a short list makes no updater";
    ServerInterface::Connect();
    ASSERT_TRUE(WaitUntil([] { return ServerInterface::AllDone(); }));
    ASSERT_TRUE(WaitUntil([&] {
        return ServerInterface::GetStatusText() == StatusLine(1, port_, false) + StatusLine(2, port_, false);
    })) << ServerInterface::GetStatusText();
}

TEST_F(RelayInterface, ACompleteListMakesAnUpdaterThatNothingStarts) {
    UsePort(testsupport::FreeLoopbackPort());
    ListServers("1\n127.0.0.1\n");
    EXPECT_EQ(CreateServerInterface(), 1);
    EXPECT_TRUE(ServerInterface::HasUpdater());
    ServerInterface::Connect();
    ASSERT_TRUE(WaitUntil([] { return ServerInterface::AllDone(); }));
    EXPECT_FALSE(ServerInterface::IsUpdating());
    EXPECT_FALSE(ServerInterface::IsUpdateFinished());
    EXPECT_FALSE(ServerInterface::HasNewUpdates());
    ServerInterface::StopThreads();
    DeleteServerInterface();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("Viewer/Logs", error))
        EXPECT_NE(entry.path().filename().string().rfind("Rnnr ", 0), 0u) << entry.path();
}

TEST_F(RelayInterface, TwentyFiveServersOnOnePortAllConnect) {
    // A port free on 127.0.0.1 may be taken on another address of the range
    // (an outgoing connection's own port): then the next one is tried.
    int port = 0;
    std::vector<std::unique_ptr<TestRelayServer>> servers;
    for (int attempt = 0; attempt < 5 && servers.size() < 25; ++attempt) {
        servers.clear();
        port = testsupport::FreeLoopbackPort();
        for (int i = 1; i <= 25; ++i) {
            TestRelayServer::Options options;
            options.port = port;
            options.address = "127.0.0." + std::to_string(i);
            servers.push_back(std::make_unique<TestRelayServer>(TestRelayServer::Script{}, options));
            if (!servers.back()->Listening()) break;
        }
        if (!servers.back()->Listening()) servers.clear();
    }
    ASSERT_EQ(servers.size(), 25u);
    std::string list = "25\n";
    std::string expected;
    for (int i = 1; i <= 25; ++i) {
        list += "127.0.0." + std::to_string(i) + "\n";
        expected += StatusLine(i, port, true);
    }
    UsePort(port);
    ListServers(list);
    EXPECT_EQ(CreateServerInterface(), 25);
    EXPECT_FALSE(ServerInterface::Connect()) << "nothing has run yet";
    ASSERT_TRUE(WaitUntil([&] { return ServerInterface::GetStatusText() == expected; }))
        << ServerInterface::GetStatusText();
    EXPECT_TRUE(ServerInterface::AnySucceeded());
    for (const auto& server : servers) EXPECT_EQ(server->Connections(), 1);
}

TEST_F(RelayInterface, ASaveWithNoServerConnectedFailsAfterOneStep) {
    UsePort(testsupport::FreeLoopbackPort());
    ListServers("1\n127.0.0.1\n");
    CreateServerInterface();
    work_.WriteText("a.draw", "abc");
    const auto start = Clock::now();
    EXPECT_FALSE(ServerInterface::SaveFiles(String(work_.Native("a.draw").string())));
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(ServerInterface::kWaitStepMs));
    EXPECT_LT(waited, std::chrono::milliseconds(10 * ServerInterface::kWaitStepMs)) << "one step, not the whole wait";
}

TEST_F(RelayInterface, ASaveToASilentServerFailsAfterTheWholeWait) {
    SetSocketTimeouts({30000, 30000, 30000});
    TestRelayServer server([](const Exchange& exchange) {
        return StartsWith(exchange.text, "Sending File: ") ? Reply::Silence() : Reply::Proper();
    });
    UsePort(server.Port());
    ListServers("1\n127.0.0.1\n");
    CreateServerInterface();
    ServerInterface::Connect();
    ASSERT_TRUE(WaitUntil([] { return ServerInterface::IsConnected(); }));
    work_.WriteText("a.draw", "abc");
    const auto start = Clock::now();
    EXPECT_FALSE(ServerInterface::SaveFiles(String(work_.Native("a.draw").string())));
    EXPECT_GE(Clock::now() - start,
              std::chrono::milliseconds(ServerInterface::kWaitSteps * ServerInterface::kWaitStepMs));
}

TEST_F(RelayInterface, ASecondConnectWhileOneIsPendingStoresMinusOneAndIsIgnored) {
    TestRelayServer server([](const Exchange& exchange) {
        return exchange.kind == ExchangeKind::KeepAlive && exchange.kindIndex == 0 ? Reply::Silence() : Reply::Proper();
    });
    UsePort(server.Port());
    ListServers("1\n127.0.0.1\n");
    CreateServerInterface();
    ServerInterface::Connect();
    // The first connect is still pending: its keep-alive waits for a reply.
    const std::string running = "\t0) Type: 0 Past: 0 Current: 1 Success: 0\n";
    ASSERT_TRUE(WaitUntil([&] { return ServerInterface::GetQueueReport() == "\n" + running + "\n\n\n\n\n"; }))
        << ServerInterface::GetQueueReport();
    EXPECT_FALSE(ServerInterface::Connect());
    ASSERT_TRUE(WaitUntil([] { return ServerInterface::IsConnected(); }));
    ASSERT_TRUE(WaitUntil([] { return ServerInterface::GetQueueReport().find("Past: 1") != std::string::npos; }));
    EXPECT_FALSE(ServerInterface::AnySucceeded()) << "the stored ticket is -1";
    EXPECT_EQ(ServerInterface::GetQueueReport(), "\n\t0) Type: 0 Past: 1 Current: 0 Success: 1\n\n\n\n\n");
}

TEST_F(RelayInterface, ASaveJudgesItsOwnRequestsNotAnotherThreadsLaterOnes) {
    TestRelayServer server([](const Exchange& exchange) {
        return StartsWith(exchange.text, "Sending File: ") ? Reply::Silence() : Reply::Proper();
    });
    UsePort(server.Port());
    ListServers("1\n127.0.0.1\n");
    CreateServerInterface();
    ServerInterface::Connect();
    ASSERT_TRUE(WaitUntil([] { return ServerInterface::IsConnected(); }));
    work_.WriteText("a.draw", "abc");
    std::atomic<bool> saved{true};
    std::thread saver([&] { saved = ServerInterface::SaveFiles(String(work_.Native("a.draw").string())); });
    ASSERT_TRUE(WaitUntil([] { return ServerInterface::GetQueueReport().find("Type: 5 Past: 0 Current: 1") !=
                                      std::string::npos; }));
    ServerInterface::KeepAlive();
    saver.join();
    EXPECT_FALSE(saved.load());
    ASSERT_TRUE(WaitUntil([] { return ServerInterface::AnySucceeded(); })) << "the keep-alive itself succeeded";
}

TEST_F(RelayInterface, APageArrivesInTheMailbox) {
    TestRelayServer server([](const Exchange& exchange) {
        return exchange.text == "Sending UID: 1234" ? Reply::Of("<p>Heart</p><HR>") : Reply::Proper();
    });
    UsePort(server.Port());
    ListServers("1\n127.0.0.1\n");
    CreateServerInterface();
    ServerInterface::Connect();
    const auto box = std::make_shared<PageMailbox>();
    ServerInterface::GetText(1234, box);
    std::string page;
    ASSERT_TRUE(WaitUntil([&] {
        page += box->Take();
        return !page.empty();
    }));
    EXPECT_EQ(page, "<p>Heart</p><HR>");
}

TEST_F(RelayInterface, CallersOnEightThreadsWhileTheInterfaceIsReplaced) {
    TestRelayServer server([](const Exchange& exchange) {
        if (StartsWith(exchange.text, "Sending UID: ")) return Reply::Of("page");
        if (StartsWith(exchange.text, "Sending File: ")) return Reply::Of("No.");
        return Reply::Proper();
    });
    UsePort(server.Port());
    ListServers("2\n127.0.0.1\n127.0.0.1\n");
    CreateServerInterface();
    work_.WriteText("a.draw", "abc");
    const String path = String(work_.Native("a.draw").string());
    std::atomic<bool> running{true};
    std::vector<std::thread> callers;
    for (int t = 0; t < 8; ++t) {
        callers.emplace_back([&, t] {
            const auto box = std::make_shared<PageMailbox>();
            while (running) {
                switch (t % 4) {
                case 0:
                    ServerInterface::KeepAlive();
                    ServerInterface::Connect();
                    break;
                case 1:
                    ServerInterface::GetText(t, box);
                    box->Take();
                    break;
                case 2:
                    ServerInterface::GetStatusText();
                    ServerInterface::GetQueueReport();
                    ServerInterface::IsConnected();
                    ServerInterface::AnySucceeded();
                    break;
                default:
                    ServerInterface::SaveFiles(path);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    for (int round = 0; round < 4; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(CreateServerInterface(), 2);
        ServerInterface::Connect();
    }
    running = false;
    for (std::thread& caller : callers) caller.join();
    DeleteServerInterface();
    EXPECT_FALSE(HasServerInterface());
    EXPECT_GE(server.Connections(), 2);
}

}  // namespace
