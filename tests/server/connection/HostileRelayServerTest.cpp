// A relay server that misbehaves in every way it can, against the real
// client threads behind the process's interface: names that climb out of
// the working directory, sizes no file has, data shorter or longer than
// announced, split headers, silence, a close inside a frame, lengths no
// frame should have and replies that force reconnections. Nothing is
// written outside the working directory, nothing allocates past the cap,
// no wait outlasts its time-outs, and the process goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/files/File.h"
#include "server/connection/ServerInterface.h"
#include "server/queue/PageMailbox.h"
#include "server/sockets/Sockets.h"
#include "server/support/TestRelayServer.h"
#include "server/wire/PortConfig.h"
#include "server/wire/WinsockFile.h"
#include "support/AllocationCap.h"
#include "support/ChildProcess.h"
#include "support/Watchdog.h"

namespace {

namespace fs = std::filesystem;
using servertest::Exchange;
using servertest::ExchangeKind;
using servertest::OfferedFile;
using servertest::Reply;
using servertest::TestRelayServer;

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// One misbehaviour per fetch, in turn.
Reply HostileFetch(const std::string& requested, int turn) {
    const std::string sending = "Sending: " + requested;
    switch (turn % 16) {
    case 0: return Reply::OfferFile(sending, {"..\\climbed.draw", "3", "abc"});
    case 1: return Reply::OfferFile(sending, {"..\\..\\..\\climbed.draw", "3", "abc"});
    case 2: return Reply::OfferFile(sending, {"/tmp/climbed.draw", "3", "abc"});
    case 3: return Reply::OfferFile(sending, {"C:\\climbed.draw", "3", "abc"});
    case 4: return Reply::OfferFile(sending, {requested, "-5", "abc"});
    case 5: return Reply::OfferFile(sending, {requested, "2147483648", "abc"});
    case 6: return Reply::OfferFile(sending, {requested, "99999999999", "abc"});
    case 7: return Reply::OfferFile(sending, {requested, "10", "abc"});
    case 8: return Reply::OfferFile(sending, {requested, "2", "abc"});
    case 9: return Reply::OfferFile(sending, {requested, "size", "abc"});
    case 10: return Reply::SplitHeader(sending);
    case 11: return Reply::Silence();
    case 12: return Reply::CloseMidFrame();
    case 13: return Reply::Announce(0x7FFFFFFFu);
    case 14: return Reply::Announce(0xFFFFFFFFu);
    default: return Reply::Of("Sending: something else");
    }
}

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

}  // namespace

TEST(HostileRelayServer, NothingIsWrittenOutsideNothingOutgrowsTheCapAndTheProcessGoesOn) {
    testsupport::InChildProcess([] {
        const testsupport::Watchdog watchdog(std::chrono::seconds(120));
        constexpr int kTimeOutMs = 200;
        SetSocketTimeouts({kTimeOutMs, kTimeOutMs, kTimeOutMs});
        WinsockFile::SetFrameCap(1u << 20);
        const fs::path child = fs::current_path();
        const fs::path work = child / "work";
        fs::create_directories(work / "Viewer");
        // The logs go below the current folder, as the received files do.
        fs::current_path(work);
        WorkingDirectory = work.string();

        std::atomic<int> fetches{0};
        std::atomic<int> keepAlives{0};
        TestRelayServer::Options options;
        options.maxConnections = 100000;
        options.lifetime = std::chrono::seconds(110);
        TestRelayServer server([&](const Exchange& exchange) {
            if (StartsWith(exchange.text, "Getting File: ")) return HostileFetch(exchange.text.substr(14), fetches++);
            if (StartsWith(exchange.text, "Sending File: ")) return fetches % 2 ? Reply::Silence() : Reply::Of("Nope");
            if (StartsWith(exchange.text, "Sending UID: ")) return Reply::CloseMidFrame();
            // Every third keep-alive is improper, which reconnects inside
            // the reconnection.
            if (exchange.kind == ExchangeKind::KeepAlive && keepAlives++ % 3 == 2) return Reply::Of("Absent: ");
            return Reply::Proper();
        }, options);
        ASSERT_TRUE(server.Listening());
        std::ofstream(work / "Port.cfg") << "<ConnectionPort Value=\"" << server.Port() << "\"/>\n<ShouldUpdate Value=\"0\"/>\n";
        PortConfig::Initialize((work / "Port.cfg").string());
        std::ofstream(work / "Viewer" / "Viewer.ini") << "1\n127.0.0.1\n";
        std::ofstream(work / "local.draw", std::ios::binary) << std::string(5000, 'd');
        ASSERT_EQ(CreateServerInterface(), 1);
        ServerInterface::Connect();
        const std::set<std::string> childBefore = Entries(child);

        // Room for the threads' stacks and allocation arenas, far below the 2 GiB
        // a trusted frame length would ask for.
        const testsupport::AllocationCap cap(std::size_t(1) << 30);
        ASSERT_TRUE(cap.Installed());
        const auto box = std::make_shared<PageMailbox>();
        const String wanted = String((work / "fetched.draw").string());
        // Fetches that meet a broken connection never reach the server:
        // rounds go on until every misbehaviour came up.
        for (int round = 0; round < 400 && fetches < 32; ++round) {
            const auto start = std::chrono::steady_clock::now();
            ServerInterface::GetFile(wanted);
            ServerInterface::SaveFiles(String((work / "local.draw").string()));
            ServerInterface::GetText(round, box);
            ServerInterface::KeepAlive();
            // Each call waits at most its 400 steps of 25 ms.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(21));
        }
        DeleteServerInterface();
        EXPECT_FALSE(cap.Exceeded());
        EXPECT_GE(fetches.load(), 32) << "every misbehaviour came up, twice";
        EXPECT_EQ(Entries(child), childBefore) << "nothing beside the working directory";
        EXPECT_FALSE(fs::exists(work / "climbed.draw"));
        EXPECT_FALSE(fs::exists(child.parent_path() / "climbed.draw"));
        EXPECT_FALSE(fs::exists("/tmp/climbed.draw"));
        if (fs::exists(work / "fetched.draw")) {
            EXPECT_EQ(fs::file_size(work / "fetched.draw"), 3u) << "only the data of an announced size it matches";
        }
    });
}
