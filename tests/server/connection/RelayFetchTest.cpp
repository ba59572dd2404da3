// Fetching a file and a page through the process's relay interface, its
// real client threads and the tests' relay server, proper and hostile: the
// copy lands only in the temporary file asked for, a file above the bound is
// refused before its data is read (the memory comes back, the log says
// why), a refused name is told as such, and a page that cannot be had is
// given up with its reason and asked again on the next request.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "server/connection/ServerInterface.h"
#include "server/queue/PageMailbox.h"
#include "server/sockets/Sockets.h"
#include "server/support/TestRelayServer.h"
#include "server/wire/PortConfig.h"
#include "support/LogCapture.h"
#include "support/Waiting.h"
#include "support/Watchdog.h"
#include "support/WorkingDirectoryScope.h"

namespace {

namespace fs = std::filesystem;
using servertest::Exchange;
using servertest::OfferedFile;
using servertest::Reply;
using servertest::TestRelayServer;
using testsupport::WaitUntil;

constexpr std::uint32_t kBound = 64u << 20;
constexpr int kTimeOutMs = 500;

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process's resident memory in bytes.
std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

class RelayFetch : public ::testing::Test {
protected:
    void SetUp() override { SetSocketTimeouts({kTimeOutMs, kTimeOutMs, kTimeOutMs}); }
    void TearDown() override {
        DeleteServerInterface();
        SetSocketTimeouts({});
    }
    // One server with the script, listed and connected.
    void Connect(TestRelayServer::Script script, TestRelayServer::Options options = {}) {
        server_ = std::make_unique<TestRelayServer>(std::move(script), std::move(options));
        ASSERT_TRUE(server_->Listening());
        work_.WriteText("Port.cfg", "<ConnectionPort Value=\"" + std::to_string(server_->Port()) +
                                        "\"/>\n<ShouldUpdate Value=\"0\"/>\n");
        PortConfig::Initialize(work_.Native("Port.cfg").string());
        work_.WriteText("Viewer/Viewer.ini", "1\n127.0.0.1\n");
        ASSERT_EQ(CreateServerInterface(), 1);
        ServerInterface::Connect();
        ASSERT_TRUE(WaitUntil([] { return ServerInterface::IsConnected() && ServerInterface::AllDone(); }));
    }
    // The client threads' logs (below the current folder, shared by the
    // tests of the run) from this test's first line on: the first that
    // names its working directory.
    std::string ClientLog() const {
        std::vector<fs::path> logs;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(fs::current_path() / "Viewer" / "Logs", error))
            if (entry.path().filename().string().rfind("WsCT ", 0) == 0) logs.push_back(entry.path());
        std::sort(logs.begin(), logs.end());
        std::string text;
        for (const fs::path& log : logs) text += ReadAll(log);
        const std::size_t at = text.find(work_.Path().string());
        return at == std::string::npos ? std::string() : text.substr(at);
    }
    // The frames the server received whose text starts so.
    int FramesStartingWith(const std::string& prefix) const {
        int count = 0;
        for (const servertest::RecordedFrame& frame : server_->Frames()) count += StartsWith(frame.plain, prefix);
        return count;
    }

    testsupport::Watchdog watchdog_{std::chrono::seconds(90)};
    testsupport::WorkingDirectoryScope work_;
    std::unique_ptr<TestRelayServer> server_;
};

TEST_F(RelayFetch, AStoredFileArrivesInTheTemporaryFileAndTheDrawingIsNotTouched) {
    const fs::path store = work_.Native("store");
    fs::create_directories(store / "Viewer/Vumo/SaveFiles");
    const std::string copy(5000, '\x02');
    std::ofstream(store / "Viewer/Vumo/SaveFiles/heart.draw", std::ios::binary) << copy;
    TestRelayServer::Options options;
    options.folder = store.string();
    Connect({}, options);
    work_.WriteText("heart.draw", "the user's own");
    const String drawing = String(work_.Native("heart.draw").string());
    const String temporary = drawing + ".fetch";
    EXPECT_EQ(ServerInterface::FetchFile(drawing, temporary, kBound), ServerInterface::FetchResult::Received);
    EXPECT_EQ(ReadAll(work_.Native("heart.draw.fetch")), copy);
    EXPECT_EQ(ReadAll(work_.Native("heart.draw")), "the user's own");
    EXPECT_FALSE(fs::exists(work_.Native("heart.draw.fetch.part0"))) << "the client's own file became the copy";
    EXPECT_EQ(ServerInterface::FetchFile(drawing + "x", temporary + "x", kBound),
              ServerInterface::FetchResult::NotOnRecord);
    EXPECT_EQ(server_->Connections(), 1) << "both conversations kept the connection";
}

TEST_F(RelayFetch, AnAnswerAboveTheBoundIsRefusedBeforeItsDataAndTheMemoryComesBack) {
    constexpr std::uint64_t kHostileBytes = 200ull << 20;
    Connect([](const Exchange& exchange) {
        if (!StartsWith(exchange.text, "Getting File: ")) return Reply::Proper();
        const std::string requested = exchange.text.substr(14);
        OfferedFile file{requested, std::to_string(kHostileBytes), {}};
        file.streamedBytes = kHostileBytes;
        return Reply::OfferFile("Sending: " + requested, file);
    });
    work_.WriteText("lung.draw", "two strokes");
    const String drawing = String(work_.Native("lung.draw").string());
    const std::int64_t before = ResidentBytes();
    EXPECT_EQ(ServerInterface::FetchFile(drawing, drawing + ".fetch", kBound),
              ServerInterface::FetchResult::Unusable);
    EXPECT_LT(ResidentBytes() - before, std::int64_t(100) << 20) << "the answer was not held";
    EXPECT_EQ(ReadAll(work_.Native("lung.draw")), "two strokes");
    EXPECT_FALSE(fs::exists(work_.Native("lung.draw.fetch")));
    EXPECT_FALSE(fs::exists(work_.Native("lung.draw.fetch.part0")));
    EXPECT_TRUE(WaitUntil([&] {
        return ClientLog().find("Failed Getting File file too large: 209715200 B, at most 67108864 B") !=
               std::string::npos;
    })) << ClientLog();
    EXPECT_EQ(ClientLog().find("Failed Getting File WSA"), std::string::npos)
        << "no socket error the socket did not have";
    // The stream was out of step: the client connects afresh and goes on.
    ServerInterface::KeepAlive();
    ASSERT_TRUE(WaitUntil([] { return ServerInterface::IsConnected() && ServerInterface::AllDone(); }));
    EXPECT_GE(server_->Connections(), 2);
}

// The log line of each refusal names its own reason.
TEST_F(RelayFetch, EachRefusedFetchIsLoggedWithItsOwnReason) {
    struct Case {
        const char* name;
        Reply (*answer)(const std::string& requested);
        const char* logged;
    };
    const Case cases[] = {
        {"a name that climbs out", [](const std::string& r) {
             return Reply::OfferFile("Sending: " + r, {"..\\climbed.draw", "3", "abc"}); },
         "Failed Getting File name refused: '..\\climbed.draw'"},
        {"a frame longer than the bound", [](const std::string& r) {
             return Reply::OfferFile("Sending: " + r, {r, "0", std::string(4096, 'x')}); },
         "Failed Getting File data: frame of 4096 bytes refused"},
        {"data shorter than announced", [](const std::string& r) {
             return Reply::OfferFile("Sending: " + r, {r, "10", "abc"}); },
         "Failed Getting File received 3 B of an announced 10 B"},
    };
    int turn = 0;
    Connect([&](const Exchange& exchange) {
        if (!StartsWith(exchange.text, "Getting File: ")) return Reply::Proper();
        return cases[turn].answer(exchange.text.substr(14));
    });
    const String drawing = String(work_.Native("kidney.draw").string());
    for (; turn < int(std::size(cases)); ++turn) {
        SCOPED_TRACE(cases[turn].name);
        EXPECT_EQ(ServerInterface::FetchFile(drawing, drawing + ".fetch", 1024), ServerInterface::FetchResult::Unusable);
        EXPECT_FALSE(fs::exists(work_.Native("kidney.draw.fetch")));
        ASSERT_TRUE(WaitUntil([&] { return ClientLog().find(cases[turn].logged) != std::string::npos; }))
            << ClientLog();
        ServerInterface::KeepAlive();
        ASSERT_TRUE(WaitUntil([] { return ServerInterface::IsConnected() && ServerInterface::AllDone(); }));
    }
    EXPECT_EQ(ClientLog().find("Failed Getting File WSA"), std::string::npos) << ClientLog();
    EXPECT_FALSE(fs::exists(work_.Native("../climbed.draw")));
}

TEST_F(RelayFetch, APageAnswerOfAnAbsurdLengthIsGivenUpAtOnceAndTheNextRequestAsksAgain) {
    Connect([](const Exchange& exchange) {
        return StartsWith(exchange.text, "Sending UID: ") ? Reply::Announce(0x7FFFFFFFu) : Reply::Proper();
    });
    const auto box = std::make_shared<PageMailbox>();
    ServerInterface::GetText(77, box);
    PageMailbox::GivenUp givenUp;
    ASSERT_TRUE(WaitUntil([&] {
        givenUp = box->TakeGivenUp();
        return givenUp.uid != 0;
    })) << "given up well within 30 s";
    EXPECT_EQ(givenUp.uid, 77);
    EXPECT_EQ(givenUp.reason, "Unable to Read Get Text: frame of 2147483647 bytes refused");
    EXPECT_TRUE(box->WasGivenUp(77));
    EXPECT_EQ(box->Take(), "");
    EXPECT_EQ(FramesStartingWith("Sending UID: 77"), 1);

    // The refused frame's bytes are never read: the client connects afresh
    // and the next request for the same page goes out.
    ServerInterface::KeepAlive();
    ASSERT_TRUE(WaitUntil([] { return ServerInterface::IsConnected() && ServerInterface::AllDone(); }));
    ServerInterface::GetText(77, box);
    EXPECT_FALSE(box->WasGivenUp(77)) << "waited for again";
    ASSERT_TRUE(WaitUntil([&] { return FramesStartingWith("Sending UID: 77") == 2; }));
}

TEST_F(RelayFetch, APageFromTheServerEndsTheWait) {
    TestRelayServer::Options options;
    options.page = "The page";
    Connect({}, options);
    const auto box = std::make_shared<PageMailbox>();
    ServerInterface::GetText(5, box);
    String page;
    ASSERT_TRUE(WaitUntil([&] {
        page = box->Take();
        return !page.empty();
    }));
    EXPECT_EQ(page, "The page");
    EXPECT_EQ(box->TakeGivenUp().uid, 0);
    EXPECT_FALSE(box->WasGivenUp(5));
}

}  // namespace
