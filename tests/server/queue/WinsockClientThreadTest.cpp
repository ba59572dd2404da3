// A relay client thread against the tests' relay server: tickets, the
// duplicate rule, connect pending, the history lines, page replies into the
// mailbox, and a stop while the thread waits on a silent server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "foundation/logging/Log.h"
#include "server/queue/PageMailbox.h"
#include "server/queue/WinsockClientThread.h"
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

// rfind with position 0 tries the match at the start only, so a prefix found further in does not
// count.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The time-outs and the port configuration are set through free and static functions, not on the
// thread object, so a test calls UsePort before it builds its thread, which is given only the
// host.
class ClientThread : public ::testing::Test {
protected:
    // Short time-outs make a request to a silent server fail within the test, yet leave it running
    // long enough to be seen.
    void SetUp() override { SetSocketTimeouts({kTimeOutMs, kTimeOutMs, kTimeOutMs}); }
    void TearDown() override { SetSocketTimeouts({}); }
    void UsePort(int port) {
        work_.WriteText("Port.cfg", "<ConnectionPort Value=\"" + std::to_string(port) + "\"/>\n<ShouldUpdate Value=\"0\"/>\n");
        PortConfig::Initialize(work_.Native("Port.cfg").string());
    }
    // Polls until the ticket is finished, whatever its outcome; a test that cares about success
    // asks Succeeded afterwards.
    static bool Finishes(const WinsockClientThread& thread, std::int32_t ticket) {
        return WaitUntil([&] { return thread.IsFinished(ticket); });
    }
    // Sees a request only while it is in progress. One that finishes between two polls is missed
    // and the wait fails, so the tests use this only where the server stays silent. Tickets serve
    // as the index because both start at 0 and grow by one.
    static bool Runs(const WinsockClientThread& thread, std::int32_t index) {
        return WaitUntil([&] { return thread.Requests().Describe(index).find("Current: 1") != std::string::npos; });
    }

    static constexpr int kTimeOutMs = 600;
    testsupport::Watchdog watchdog_{std::chrono::seconds(60)};
    testsupport::WorkingDirectoryScope work_;
};

TEST_F(ClientThread, AConnectIsRecordedInTheHistoryAndRepeatsOnlyOnceItRan) {
    TestRelayServer server;
    UsePort(server.Port());
    WinsockClientThread thread("127.0.0.1");
    const std::int32_t first = thread.QueueConnect();
    EXPECT_EQ(first, 0);
    ASSERT_TRUE(Finishes(thread, first));
    EXPECT_TRUE(thread.Succeeded(first));
    EXPECT_TRUE(thread.Client().IsConnected());
    EXPECT_EQ(thread.Requests().Describe(0), "\t0) Type: 0 Past: 1 Current: 0 Success: 1");
    // An index past the end or below zero gives an empty line.
    EXPECT_EQ(thread.Requests().Describe(1), "");
    EXPECT_EQ(thread.Requests().Describe(-1), "");
    // A Connect on a connected client succeeds and clears "pending".
    const std::int32_t second = thread.QueueConnect();
    // The first connect has finished, so this one is not refused as pending and gets the next
    // ticket.
    EXPECT_EQ(second, 1);
    ASSERT_TRUE(Finishes(thread, second));
    EXPECT_TRUE(thread.Succeeded(second));
    // The second connect succeeded on the existing connection; no other one was opened.
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(thread.QueueConnect(), 2);
    // -1 is what a refused QueueConnect returns, so it must read as neither succeeded nor
    // finished.
    EXPECT_FALSE(thread.Succeeded(-1));
    EXPECT_FALSE(thread.IsFinished(-1));
}

TEST_F(ClientThread, ASecondConnectWhileOneIsPendingQueuesNothing) {
    // The keep-alive inside the first connect goes unanswered, so that
    // connect is still pending while the second is asked for.
    TestRelayServer server([](const Exchange& exchange) {
        // kindIndex counts from 0 within one kind of exchange: only the first keep-alive is left
        // unanswered.
        return exchange.kind == ExchangeKind::KeepAlive && exchange.kindIndex == 0 ? Reply::Silence() : Reply::Proper();
    });
    UsePort(server.Port());
    WinsockClientThread thread("127.0.0.1");
    EXPECT_EQ(thread.QueueConnect(), 0);
    ASSERT_TRUE(Runs(thread, 0));
    EXPECT_EQ(thread.QueueConnect(), -1);
    // The refused call left no entry in the history and used up no ticket, which is why the next
    // accepted connect gets 1.
    EXPECT_EQ(thread.Requests().Size(), 1);
    ASSERT_TRUE(Finishes(thread, 0));
    EXPECT_EQ(thread.QueueConnect(), 1);
}

TEST_F(ClientThread, AnEqualRequestJoinsAnUnfinishedOneButNotAFinishedOne) {
    TestRelayServer server([](const Exchange& exchange) {
        // Keep-alive 0 belongs to the connect and is answered; keep-alive 1 is the queued one,
        // which has to hang so that a second request meets it unfinished.
        return exchange.kind == ExchangeKind::KeepAlive && exchange.kindIndex == 1 ? Reply::Silence() : Reply::Proper();
    });
    UsePort(server.Port());
    WinsockClientThread thread("127.0.0.1");
    ASSERT_TRUE(Finishes(thread, thread.QueueConnect()));
    const std::int32_t first = thread.QueueKeepAlive();
    ASSERT_TRUE(Runs(thread, first));
    EXPECT_EQ(thread.QueueKeepAlive(), first) << "the running keep-alive is joined";
    ASSERT_TRUE(Finishes(thread, first));
    const std::int32_t later = thread.QueueKeepAlive();
    // The connect took ticket 0 and the silent keep-alive 1. The joined call used none, so this
    // one is 2.
    EXPECT_EQ(later, first + 1) << "a finished one is not";
    // Texts differ: no duplicate.
    const std::int32_t a = thread.QueueSendText("a");
    const std::int32_t b = thread.QueueSendText("b");
    // Only the tickets are compared; whether the two texts arrive does not matter here.
    EXPECT_NE(a, b);
}

TEST_F(ClientThread, AKeepAliveOnADisconnectedClientFailsAndLeavesAConnectBehind) {
    // Nobody listens on this port, so the connect that follows the keep-alive must fail too.
    UsePort(testsupport::FreeLoopbackPort());
    WinsockClientThread thread("127.0.0.1");
    const std::int32_t ticket = thread.QueueKeepAlive();
    ASSERT_TRUE(Finishes(thread, ticket));
    EXPECT_FALSE(thread.Succeeded(ticket));
    // The test queues just one request. Ticket 1 is the connect that the failed keep-alive leaves
    // behind, and it reads as unfinished until it exists and has run.
    ASSERT_TRUE(Finishes(thread, ticket + 1));
    EXPECT_EQ(thread.Requests().Describe(ticket + 1), "\t1) Type: 0 Past: 1 Current: 0 Success: 0");
}

TEST_F(ClientThread, AfterADisconnectLaterRequestsNeverRun) {
    TestRelayServer server;
    UsePort(server.Port());
    WinsockClientThread thread("127.0.0.1");
    ASSERT_TRUE(Finishes(thread, thread.QueueConnect()));
    const std::int32_t farewell = thread.QueueDisconnect();
    // Queued behind the disconnect, so it is still waiting when the thread stops taking requests.
    const std::int32_t later = thread.QueueKeepAlive();
    ASSERT_TRUE(Finishes(thread, farewell));
    EXPECT_TRUE(thread.Succeeded(farewell));
    EXPECT_FALSE(thread.Client().IsConnected());
    // That something does not happen cannot be polled for; the pause gives a thread that wrongly
    // went on the time to show it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(thread.IsFinished(later));
    // A request made after the end does not run either, whether it joins the waiting keep-alive or
    // gets a ticket of its own.
    EXPECT_FALSE(thread.IsFinished(thread.QueueKeepAlive()));
}

TEST_F(ClientThread, PageRepliesArePutIntoTheMailboxAndAnEmptyOneSucceeds) {
    TestRelayServer server([](const Exchange& exchange) {
        if (exchange.text == "Sending UID: 42") return Reply::Of("<p>page</p>");
        if (exchange.text == "Sending UID: 43") return Reply::Of("");
        return Reply::Proper();
    });
    UsePort(server.Port());
    WinsockClientThread thread("127.0.0.1");
    ASSERT_TRUE(Finishes(thread, thread.QueueConnect()));
    const auto box = std::make_shared<PageMailbox>();
    const std::int32_t page = thread.QueueGetText(42, box);
    ASSERT_TRUE(Finishes(thread, page));
    EXPECT_TRUE(thread.Succeeded(page));
    EXPECT_EQ(box->Take(), "<p>page</p>");
    // Only the test's own pointer is left. The request's copy must be gone before the ticket reads
    // as finished, or this count would be a race.
    EXPECT_EQ(box.use_count(), 1) << "the request lets go of the mailbox once it ran";
    // Without a waiting text the check below would prove nothing, since an untouched box also
    // gives an empty string.
    box->Put("stale");
    const std::int32_t empty = thread.QueueGetText(43, box);
    ASSERT_TRUE(Finishes(thread, empty));
    EXPECT_TRUE(thread.Succeeded(empty));
    EXPECT_EQ(box->Take(), "") << "the empty reply replaced the waiting text";
    // Without a mailbox the reply has nowhere to go.
    testsupport::LogCapture log;
    const std::int32_t nowhere = thread.QueueGetText(42, nullptr);
    ASSERT_TRUE(Finishes(thread, nowhere));
    // The server answers UID 42 with a page as before; the missing mailbox alone makes the request
    // fail.
    EXPECT_FALSE(thread.Succeeded(nowhere));
}

TEST_F(ClientThread, ASentTextSucceedsOnlyWhenThanked) {
    TestRelayServer server([](const Exchange& exchange) {
        if (exchange.text == "note 1") return Reply::Of("Thanks.");
        if (exchange.text == "note 2") return Reply::Of("No.");
        return Reply::Proper();
    });
    UsePort(server.Port());
    WinsockClientThread thread("127.0.0.1");
    ASSERT_TRUE(Finishes(thread, thread.QueueConnect()));
    const std::int32_t thanked = thread.QueueSendText("note 1");
    const std::int32_t refused = thread.QueueSendText("note 2");
    // Requests run in the order they were queued, so waiting for the later ticket covers the
    // earlier one.
    ASSERT_TRUE(Finishes(thread, refused));
    EXPECT_TRUE(thread.Succeeded(thanked));
    // The reply did arrive; its wording decides, not the completed exchange.
    EXPECT_FALSE(thread.Succeeded(refused));
}

TEST_F(ClientThread, AStopWhileWaitingOnASilentServerEndsAtOnce) {
    // Replaces the short time-outs from SetUp. A stop that merely sat out the receive would take
    // about 30 seconds and miss the 2-second bound below.
    SetSocketTimeouts({30000, 30000, 30000});
    TestRelayServer server([](const Exchange& exchange) {
        // Only page requests go unanswered, so the connect before them still succeeds.
        return StartsWith(exchange.text, "Sending UID: ") ? Reply::Silence() : Reply::Proper();
    });
    UsePort(server.Port());
    // Held by pointer so that the test can destroy the thread at a chosen moment and time it.
    auto thread = std::make_unique<WinsockClientThread>("127.0.0.1");
    ASSERT_TRUE(Finishes(*thread, thread->QueueConnect()));
    const auto box = std::make_shared<PageMailbox>();
    const std::int32_t page = thread->QueueGetText(7, box);
    ASSERT_TRUE(Runs(*thread, page));
    // The history shows the request as current before it has reached the receive; the pause lets
    // it get there, so the stop has a blocked call to break.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = Clock::now();
    thread.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    // No lock was left held: the log still takes lines from this thread.
    testsupport::LogCapture log;
    Log("after the stop");
    EXPECT_TRUE(log.HasMessage("after the stop"));
    // A stop drops the connection without the farewell text.
    for (const servertest::RecordedFrame& frame : server.Frames()) EXPECT_NE(frame.plain, "Goodbye.");
}

}  // namespace
