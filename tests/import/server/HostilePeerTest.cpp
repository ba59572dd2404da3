// Peers that hold a connection without finishing anything: silent sockets,
// requests cut short, associations that go quiet, bytes trickled one at a
// time, more associations than the server serves, and a slot of the
// received-file signal that throws. Other peers are answered meanwhile,
// the server ends what the peers drag out, and Stop returns promptly
// whatever the peers do.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "import/support/RawDicomPeer.h"
#include "import/support/StoreServerFixture.h"
#include "import/support/TestStoreUser.h"
#include "support/LogCapture.h"

namespace {

using namespace importtest;
using namespace std::chrono_literals;

// Stops the server on a thread of its own; true when Stop returned within
// `limit`. When it did not, `release` lets the peers go so the thread can
// still be joined.
bool StopsWithin(RunningServer& server, std::chrono::seconds limit, const std::function<void()>& release) {
    std::atomic<bool> stopped{false};
    std::thread stopping([&] {
        server.Server().Stop();
        stopped = true;
    });
    const bool inTime = WaitFor([&] { return stopped.load(); }, limit);
    if (!inTime) release();
    stopping.join();
    return inTime;
}

// Sends its bytes one at a time, `interval` apart, on a thread of its own,
// until all are sent, sending fails or it is destroyed.
class Trickler {
public:
    Trickler(RawPeer& peer, std::string bytes, std::chrono::milliseconds interval)
        : thread_([this, &peer, bytes = std::move(bytes), interval] {
              for (const char byte : bytes) {
                  if (done_ || !peer.Send(std::string(1, byte))) return;
                  for (auto waited = 0ms; waited < interval && !done_; waited += 10ms)
                      std::this_thread::sleep_for(10ms);
              }
          }) {}
    ~Trickler() {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// How far a peer gets before it starts to drag its feet.
enum class Phase { Request, Command, DataSet };

struct SlowPeer {
    std::string name;
    Phase phase;
    // Whether the rest is trickled, a byte at a time, or left unsent (a
    // data set: its first half is sent).
    bool trickles;
};

void PrintTo(const SlowPeer& peer, std::ostream* out) { *out << peer.name; }

// Brings the peer to its phase; answers what it would send next.
std::string ReachPhase(RawPeer& peer, Phase phase);

// Brings the peer to its phase and starts dragging: a trickler, or nothing
// more than half a data set.
std::unique_ptr<Trickler> StartDragging(RawPeer& peer, const SlowPeer& slow, std::chrono::milliseconds interval) {
    const std::string rest = ReachPhase(peer, slow.phase);
    if (slow.trickles) return std::make_unique<Trickler>(peer, rest, interval);
    if (slow.phase == Phase::DataSet) {
        EXPECT_TRUE(peer.Send(rest.substr(0, rest.size() / 2)));
    }
    return nullptr;
}

std::string ReachPhase(RawPeer& peer, Phase phase) {
    const std::string storeCommand = Pdu(0x04, Pdv(3, StoreCommand()));
    const std::string dataSet = Pdu(0x04, Pdv(2, CtDatasetBytes()));
    if (phase == Phase::Request) return AssociateRequest();
    EXPECT_TRUE(peer.Send(AssociateRequest()));
    EXPECT_EQ(peer.ReceivePduType(), 0x02) << "no A-ASSOCIATE-AC";
    if (phase == Phase::Command) return storeCommand;
    EXPECT_TRUE(peer.Send(storeCommand));
    return dataSet;
}

const std::vector<SlowPeer> SlowPeers = {
    {"SilentAfterAssociating", Phase::Command, false},
    {"TricklesTheRequest", Phase::Request, true},
    {"TricklesACommand", Phase::Command, true},
    {"TricklesADataSet", Phase::DataSet, true},
    {"SilentInTheMiddleOfADataSet", Phase::DataSet, false},
};

class DraggingPeer : public ::testing::TestWithParam<SlowPeer> {};

// With the server's own time-outs: a stop ends the association at once.
TEST_P(DraggingPeer, DoesNotHoldUpStop) {
    RunningServer server("stop-" + GetParam().name, {LoopbackSetting("stop-" + GetParam().name, FreePort())});
    auto peer = std::make_unique<RawPeer>(server.Port());
    std::unique_ptr<Trickler> trickler = StartDragging(*peer, GetParam(), 2s);
    ASSERT_TRUE(WaitFor([&] { return server.Server().OpenAssociations() == 1; }));
    EXPECT_TRUE(StopsWithin(server, 10s, [&] {
        trickler.reset();
        peer.reset();
    }));
    EXPECT_EQ(server.Server().OpenAssociations(), 0);
}

// With short time-outs: the server itself ends the connection, logging the
// peer and the reason, while others are answered.
TEST_P(DraggingPeer, IsCutOffByTheServer) {
    ServerLimits limits(2);
    limits.idleTimeoutSeconds = 2;
    RunningServer server("cut-" + GetParam().name, {LoopbackSetting("cut-" + GetParam().name, FreePort())}, limits);
    testsupport::LogCapture log;
    RawPeer peer(server.Port());
    std::unique_ptr<Trickler> trickler = StartDragging(peer, GetParam(), 500ms);
    EXPECT_EQ(Echo(server.Port()), 0);
    EXPECT_TRUE(peer.ClosedByServer());
    trickler.reset();
    bool named = false;
    for (const std::string& message : log.Messages()) {
        // The server's watch or DCMTK's own read time-out, whichever came first.
        const bool saysWhy = message.find("idle for more than 2 seconds") != std::string::npos ||
                             message.find("no association request within 2 seconds") != std::string::npos ||
                             message.find("read timeout") != std::string::npos;
        named = named || (saysWhy && message.find("127.0.0.1:") != std::string::npos);
    }
    EXPECT_TRUE(named) << "no log line names the peer and why it was cut off";
    EXPECT_TRUE(WaitFor([&] { return server.Server().OpenAssociations() == 0; }));
    EXPECT_TRUE(server.Received().empty());
}

INSTANTIATE_TEST_SUITE_P(Peers, DraggingPeer, ::testing::ValuesIn(SlowPeers),
                         [](const ::testing::TestParamInfo<SlowPeer>& info) { return info.param.name; });

// The server's own time-outs, not shortened: the echo is answered at once
// because nothing waits on the silent ones.
TEST(SilentConnections, DoNotDelayAnEcho) {
    RunningServer server("silent", {LoopbackSetting("silent", FreePort())});
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int count = 0; count < 3; ++count) silent.push_back(std::make_unique<RawPeer>(server.Port()));
    silent.push_back(std::make_unique<RawPeer>(server.Port()));
    ASSERT_TRUE(silent.back()->Send(AssociateRequest().substr(0, 40)));
    EXPECT_EQ(Echo(server.Port()), 0);
    EXPECT_TRUE(StopsWithin(server, 10s, [&] { silent.clear(); }));
}

TEST(AssociationLimit, RejectsAssociationsBeyondItAndServesAgainOnceOneEnds) {
    ServerLimits limits;
    limits.maximumAssociations = 2;
    RunningServer server("limit", {LoopbackSetting("limit", FreePort())}, limits);
    testsupport::LogCapture log;
    std::vector<std::unique_ptr<RawPeer>> holding;
    for (int count = 0; count < 2; ++count) {
        holding.push_back(std::make_unique<RawPeer>(server.Port()));
        ReachPhase(*holding.back(), Phase::Command);
    }
    ASSERT_TRUE(WaitFor([&] { return server.Server().OpenAssociations() == 2; }));
    // Rejected transiently, local limit exceeded: echoscu reports the rejection.
    EXPECT_NE(Echo(server.Port()), 0);
    bool logged = false;
    for (const std::string& message : log.Messages())
        logged = logged || message.rfind("Association Rejected: 2 associations already open, refusing 127.0.0.1:", 0) == 0;
    EXPECT_TRUE(logged);
    holding.pop_back();
    EXPECT_TRUE(WaitFor([&] { return server.Server().OpenAssociations() == 1; }));
    EXPECT_EQ(Echo(server.Port()), 0);
}

TEST(ThrowingSlot, FailsTheStoreButNeitherTheAssociationNorStop) {
    RunningServer server("throwing-slot", {LoopbackSetting("throwing-slot", FreePort())});
    testsupport::LogCapture log;
    server.Server().FileReceived.connect([](StoreSCP::Pointer, String) { throw std::runtime_error("slot failed"); });
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile((FixtureRoot() / "ct" / "slice0000.dcm").c_str()).good());
    {
        TestStoreUser user;
        ASSERT_TRUE(user.Connect(server.Port(), {{UID_CTImageStorage, {UID_LittleEndianExplicitTransferSyntax}}}).good());
        // Processing failure: the file was written, the program did not take it.
        EXPECT_EQ(user.Store(*file.getDataset(), UID_CTImageStorage, SopInstance(file).c_str()), 0x0110);
        EXPECT_TRUE(user.Release().good());
    }
    EXPECT_TRUE(log.HasMessage("Crashed: StoreSCP::FileReceived: slot failed"));
    EXPECT_TRUE(WaitFor([&] { return server.Server().OpenAssociations() == 0; }));
    EXPECT_EQ(Echo(server.Port()), 0);
    EXPECT_TRUE(StopsWithin(server, 10s, [] {}));
}

}  // namespace
