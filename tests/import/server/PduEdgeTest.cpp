// Peers that break the protocol after a proper association: a data value
// longer than the PDU that carries it, and an abort in the middle of an
// object. The server answers others meanwhile, stores nothing for the broken
// object, leaves no temporary file, and ends the association: at once after
// the abort, when the peer goes for the value that never ends (the server's
// stop waits for every association, so one left running hangs the test).
#include <gtest/gtest.h>

#include <string>

#include "import/support/RawDicomPeer.h"
#include "import/support/StoreServerFixture.h"
#include "support/LogCapture.h"

namespace {

using namespace importtest;

struct BrokenStore {
    std::string name;
    // What the peer sends once the association is acknowledged; made when
    // the test runs, after the fixtures are written.
    std::string (*afterAssociation)();
    bool serverEndsIt;
};

void PrintTo(const BrokenStore& store, std::ostream* out) { *out << store.name; }

std::string PdvLongerThanItsPdu() {
    // The PDU holds 6 bytes of a value that claims 1,000.
    const std::string pdv = Big32(1000) + std::string{1, 3} + std::string(6, '\0');
    return Pdu(0x04, Pdv(3, StoreCommand())) + Pdu(0x04, pdv);
}

std::string AbortInTheMiddleOfAnObject() {
    const std::string half = CtDatasetBytes().substr(0, 2000);
    return Pdu(0x04, Pdv(3, StoreCommand())) + Pdu(0x04, Pdv(0, half)) + Pdu(0x07, std::string(4, '\0'));
}

class BrokenStorePeer : public ::testing::TestWithParam<BrokenStore> {};

TEST_P(BrokenStorePeer, StoresNothingAndGoesOnServing) {
    RunningServer server("pdu-" + GetParam().name, {LoopbackSetting(GetParam().name, FreePort())});
    {
        RawPeer peer(server.Port());
        ASSERT_TRUE(peer.Send(AssociateRequest()));
        ASSERT_EQ(peer.ReceivePduType(), 0x02) << "no A-ASSOCIATE-AC";
        ASSERT_TRUE(peer.Send(GetParam().afterAssociation()));
        EXPECT_EQ(Echo(server.Port()), 0);
        if (GetParam().serverEndsIt) {
            EXPECT_TRUE(peer.ClosedByServer());
        }
    }
    EXPECT_EQ(Echo(server.Port()), 0);
    EXPECT_TRUE(FileNames(server.Scratch()).empty());
    EXPECT_TRUE(server.Received().empty());
}

INSTANTIATE_TEST_SUITE_P(Peers, BrokenStorePeer,
                         ::testing::Values(BrokenStore{"PdvLongerThanItsPdu", PdvLongerThanItsPdu, false},
                                           BrokenStore{"AbortInTheMiddleOfAnObject", AbortInTheMiddleOfAnObject, true}),
                         [](const ::testing::TestParamInfo<BrokenStore>& info) { return info.param.name; });

// Lengths that would make DCMTK reserve gigabytes before reading a byte of
// what they announce: the association is aborted at the declaring header,
// with a log line naming the peer and the length, and the server goes on.
struct DeclaredLength {
    std::string name;
    std::string bytes;
    std::string logged;
};

void PrintTo(const DeclaredLength& declared, std::ostream* out) { *out << declared.name; }

const DeclaredLength DeclaredLengths[] = {
    {"DataPduOfGigabytes", std::string{4, 0} + Big32(0xAF000000u) + Pdv(3, StoreCommand()),
     "a P-DATA-TF PDU of 2936012800 bytes"},
    {"CommandElementOfGigabytes",
     Pdu(0x04, Pdv(3, StoreCommand().substr(0, 12) + Little16(0) + Little16(0x1000) + Little32(0xAF000000u) +
                          std::string(16, '1'))),
     "command element (0000,1000) of 2936012800 bytes"},
};

class DeclaringPeer : public ::testing::TestWithParam<DeclaredLength> {};

TEST_P(DeclaringPeer, IsAbortedAndTheServerGoesOn) {
    RunningServer server("declared-" + GetParam().name, {LoopbackSetting(GetParam().name, FreePort())});
    testsupport::LogCapture log;
    {
        RawPeer peer(server.Port());
        ASSERT_TRUE(peer.Send(AssociateRequest()));
        ASSERT_EQ(peer.ReceivePduType(), 0x02) << "no A-ASSOCIATE-AC";
        ASSERT_TRUE(peer.Send(GetParam().bytes));
        EXPECT_EQ(peer.ReceivePduType(), 0x07) << "no A-ABORT";
        EXPECT_TRUE(peer.ClosedByServer());
    }
    EXPECT_TRUE(WaitFor([&] { return server.Server().OpenAssociations() == 0; }));
    bool named = false;
    for (const std::string& message : log.Messages())
        named = named || (message.rfind("Aborting association with 127.0.0.1:", 0) == 0 &&
                          message.find(GetParam().logged) != std::string::npos);
    EXPECT_TRUE(named) << "no log line names the peer and the length it declared";
    EXPECT_EQ(Echo(server.Port()), 0);
    EXPECT_TRUE(server.Received().empty());
}

INSTANTIATE_TEST_SUITE_P(Peers, DeclaringPeer, ::testing::ValuesIn(DeclaredLengths),
                         [](const ::testing::TestParamInfo<DeclaredLength>& info) { return info.param.name; });

}  // namespace
