// The client's file commands against the tests' relay server: a saved
// drawing arrives under its announced name, a fetched one is written only
// where it was asked for, and the replies that end in a reconnection.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/files/File.h"
#include "server/client/WinsockClient.h"
#include "server/support/TestRelayServer.h"
#include "server/wire/PortConfig.h"
#include "support/LogCapture.h"
#include "support/Watchdog.h"
#include "support/WorkingDirectoryScope.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using servertest::Exchange;
using servertest::OfferedFile;
using servertest::Reply;
using servertest::TestRelayServer;

// Short enough that a test with a silent server ends in a fraction of a second.
constexpr int kTimeOutMs = 200;

// A file that cannot be opened reads as an empty string, so a missing file fails the comparison
// with its expected contents.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Each test gets its own working folder, with the server's files under "store" and the client's
// beside it. The shortened time-outs apply beyond the fixture, so TearDown hands back the default
// ones.
class RelayFiles : public ::testing::Test {
protected:
    void SetUp() override {
        SetSocketTimeouts({kTimeOutMs, kTimeOutMs, kTimeOutMs});
        store_ = work_.Native("store");
        fs::create_directories(store_);
    }
    void TearDown() override { SetSocketTimeouts({}); }
    // The port is known only once the server runs, so a test starts the server, calls this, and
    // then connects. A failed assertion here leaves only this helper, not the test that called it.
    void UsePort(int port) {
        work_.WriteText("Port.cfg", "<ConnectionPort Value=\"" + std::to_string(port) + "\"/>\n<ShouldUpdate Value=\"0\"/>\n");
        PortConfig::Initialize(work_.Native("Port.cfg").string());
        ASSERT_EQ(PortConfig::GetConnectionPort(), port);
    }
    TestRelayServer::Options StoreOptions() const {
        TestRelayServer::Options options;
        options.folder = store_.string();
        return options;
    }
    static bool Logged(const testsupport::LogCapture& log, const std::string& text) {
        for (const std::string& message : log.Messages())
            if (message.find(text) != std::string::npos) return true;
        return false;
    }

    // Declared first, so it is built before the working folder and destroyed after it, and its 60
    // seconds cover that clean-up too.
    testsupport::Watchdog watchdog_{std::chrono::seconds(60)};
    testsupport::WorkingDirectoryScope work_;
    fs::path store_;
};

TEST_F(RelayFiles, ASavedDrawingArrivesUnderItsFileNameInTheSaveFilesFolder) {
    TestRelayServer server({}, StoreOptions());
    UsePort(server.Port());
    // The length of 8 is needed because the text holds a zero byte, at which a plain C string
    // would end. With the 40000 letters the file has 40008 bytes, so neither an early stop at the
    // zero nor a lost piece goes unnoticed.
    const std::string contents = std::string("draw\0ing", 8) + std::string(40000, 'z');
    work_.WriteText("drawings/heart.draw", contents);
    const String local = String(work_.Native("drawings/heart.draw").string());
    WinsockClient client("127.0.0.1");
    ASSERT_TRUE(client.Connect(false));
    ASSERT_TRUE(client.IsScrambled());
    EXPECT_TRUE(client.SendFile(local, "", "SaveFiles"));
    const std::vector<servertest::ReceivedFile> files = server.ReceivedFiles();
    ASSERT_EQ(files.size(), 1u);
    // The client announces a path with backslashes under a fixed folder; in the store the same
    // file lies under ordinary subfolders.
    EXPECT_EQ(files[0].name, "Viewer\\Vumo\\SaveFiles\\heart.draw") << "a native path is announced by its file name";
    EXPECT_EQ(files[0].size, std::to_string(contents.size()));
    EXPECT_EQ(ReadAll(store_ / "Viewer/Vumo/SaveFiles/heart.draw"), contents);
    bool commandSeen = false;
    // One single frame must both be scrambled and hold this command; the command names the full
    // local path, unlike the announced name.
    for (const servertest::RecordedFrame& frame : server.Frames())
        commandSeen = commandSeen || (frame.scrambled && frame.plain == "Sending File: " + local);
    EXPECT_TRUE(commandSeen) << "the command travels scrambled";
    // The conversation left the keystreams in step.
    client.KeepAlive();
    // Still one connection after a further exchange, so the client did not have to start over.
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(RelayFiles, ASaveWithoutTheAnswerReadsAHundredTimesThenReconnects) {
    // Only the save command goes unanswered. Connecting needs proper replies, and so does the
    // reconnection that follows the failure.
    TestRelayServer server([](const Exchange& exchange) {
        return StartsWith(exchange.text, "Sending File: ") ? Reply::Silence() : Reply::Proper();
    });
    UsePort(server.Port());
    work_.WriteText("a.draw", "abc");
    WinsockClient client("127.0.0.1");
    ASSERT_TRUE(client.Connect(false));
    // Capturing starts after the connection is made, so the messages searched below come from the
    // save.
    testsupport::LogCapture log;
    const auto start = Clock::now();
    EXPECT_FALSE(client.SendFile(String(work_.Native("a.draw").string()), "", "SaveFiles"));
    // A hundred reads that each waited 200 ms would take 20 seconds. The limit of 800 ms leaves
    // room for one full wait and the reconnection.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(4 * kTimeOutMs)) << "one time-out, the rest fail at once";
    EXPECT_TRUE(Logged(log, "|WinsockClient::SendFile Unintelligible Response"));
    // The second connection is the reconnection, made before SendFile returned false.
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(RelayFiles, AFetchedDrawingIsWrittenWhereItWasAskedFor) {
    const std::string contents(70000, '\x01');
    // The comma operator creates the folders before the stream opens its file, which a stream
    // cannot do itself. The stream is a temporary, so it is flushed and closed at the end of this
    // statement, before the server starts.
    std::ofstream((fs::create_directories(store_ / "Viewer/Vumo/SaveFiles"), store_ / "Viewer/Vumo/SaveFiles/lung.draw"),
                  std::ios::binary)
        << contents;
    TestRelayServer server({}, StoreOptions());
    UsePort(server.Port());
    // The target folder is made beforehand, so the test does not depend on the client creating it.
    fs::create_directories(work_.Native("mine"));
    const String wanted = String(work_.Native("mine/lung.draw").string());
    WinsockClient client("127.0.0.1");
    ASSERT_TRUE(client.Connect(false));
    EXPECT_TRUE(client.GetFile(wanted));
    EXPECT_EQ(ReadAll(work_.Native("mine/lung.draw")), contents);
    // A further exchange on the same connection shows that the fetch read its reply to the end and
    // left nothing behind.
    client.KeepAlive();
    EXPECT_EQ(server.Connections(), 1);
}

TEST_F(RelayFiles, AFetchAnsweredWithAnotherNameWritesNothing) {
    TestRelayServer server([](const Exchange& exchange) {
        if (!StartsWith(exchange.text, "Getting File: ")) return Reply::Proper();
        // "Getting File: " has 14 characters, so substr(14) is the name asked for. The reply line
        // thus repeats the right name, and only the file offered after it, "other.draw" with size
        // 3, differs; the refusal must come from that second name.
        return Reply::OfferFile("Sending: " + exchange.text.substr(14), OfferedFile{"other.draw", "3", "abc"});
    });
    UsePort(server.Port());
    const String wanted = String(work_.Native("wanted.draw").string());
    WinsockClient client("127.0.0.1");
    ASSERT_TRUE(client.Connect(false));
    testsupport::LogCapture log;
    EXPECT_FALSE(client.GetFile(wanted));
    EXPECT_TRUE(Logged(log, "Refused file name from the server: 'other.draw'"));
    // Neither name may appear: the wanted file must not receive foreign contents, and the offered
    // name must not choose where to write.
    EXPECT_FALSE(fs::exists(work_.Native("wanted.draw")));
    EXPECT_FALSE(fs::exists(work_.Native("other.draw")));
}

// The store is empty, so the server answers that it has no such file. That is a complete reply,
// unlike silence, and GetFile returns false without reconnecting.
TEST_F(RelayFiles, NoFileOnRecordKeepsTheConnection) {
    TestRelayServer server({}, StoreOptions());
    UsePort(server.Port());
    WinsockClient client("127.0.0.1");
    ASSERT_TRUE(client.Connect(false));
    EXPECT_FALSE(client.GetFile(String(work_.Native("absent.draw").string())));
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_TRUE(client.IsConnected());
    client.KeepAlive();
    EXPECT_EQ(server.Connections(), 1) << "still in step";
}

TEST_F(RelayFiles, AFetchWithoutTheAnswerTimesOutOnceThenReconnects) {
    // The handler stays silent on every fetch, so a repeated request would show up as a second
    // recorded frame.
    TestRelayServer server([](const Exchange& exchange) {
        return StartsWith(exchange.text, "Getting File: ") ? Reply::Silence() : Reply::Proper();
    });
    UsePort(server.Port());
    WinsockClient client("127.0.0.1");
    ASSERT_TRUE(client.Connect(false));
    testsupport::LogCapture log;
    EXPECT_FALSE(client.GetFile("x.draw"));
    // Once: the fetch is not asked again after its time-out.
    int fetches = 0;
    // The frames are counted after the reconnection, so a request repeated on the new connection
    // would be counted as well.
    for (const servertest::RecordedFrame& frame : server.Frames())
        if (frame.plain.rfind("Getting File: ", 0) == 0) ++fetches;
    EXPECT_EQ(fetches, 1);
    EXPECT_TRUE(Logged(log, "|WinsockClient::GetFile Unintelligible Response"));
    // One connection from Connect and one from the recovery; the client is usable again although
    // the fetch failed.
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_TRUE(client.IsConnected());
}

}  // namespace
