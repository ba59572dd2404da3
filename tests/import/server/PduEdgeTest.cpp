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

}  // namespace
