/*
 * Checks which clients a TLS server accepts, using keys and certificates that the fixture creates
 * for each test. The server gets its own copy of the certs folder before it starts, while the
 * clients read theirs from the fixture's folder. Other tests check that idle connections do not
 * hold up an echo and that a record whose key can't be loaded gives way to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "import/support/RawDicomPeer.h"
#include "import/support/StoreServerFixture.h"
#include "import/support/TlsMaterial.h"
#include "support/LogCapture.h"

namespace {

using namespace importtest;
namespace fs = std::filesystem;

class Tls : public ::testing::Test {
protected:
    Tls() : material_("tls-material") { MakeTlsMaterial(material_); }
    std::string Material(const std::string& name) const { return material_.Native(name).string(); }
    std::string Send(const std::string& options, int port) const {
        return "storescu " + options + " -aec TESTSCP 127.0.0.1 " + std::to_string(port) + " " +
               (FixtureRoot() / "ct" / "slice0000.dcm").string();
    }
    ScratchFolder material_;
};

TEST_F(Tls, TrustedAndAnonymousClientsStoreWhileUntrustedAndPlainOnesFail) {
    RunningServer server("tls", {TlsSetting("tls", material_.Text(""))}, 30, [&](const ScratchFolder& folder) {
        fs::copy(material_.Native("certs"), folder.Native("certs"));
    });
    ASSERT_TRUE(server.Server().IsServing());
    EXPECT_TRUE(server.Server().GetUseTLS());
    const int port = server.Port();
    const std::string trustServer = " +cf " + Material("ca.pem");
    EXPECT_EQ(RunCommand(Send("+tls " + Material("client.key") + " " + Material("client.pem") + trustServer, port)), 0);
    // +tla presents no client certificate, yet the server accepts it; the client still verifies
    // the server against the CA.
    EXPECT_EQ(RunCommand(Send("+tla" + trustServer, port)), 0);
    EXPECT_EQ(server.Received().size(), 2u);
    // This client trusts the server just as the first one did, so the failure comes from its own
    // certificate. The count below stays at two, which shows that nothing was stored before the
    // refusal.
    EXPECT_NE(RunCommand(Send("+tls " + Material("rogue.key") + " " + Material("rogue.pem") + trustServer, port)), 0);
    EXPECT_NE(RunCommand(Send("", port)), 0);
    EXPECT_EQ(server.Received().size(), 2u);
    EXPECT_EQ(Echo(port, "+tls " + Material("client.key") + " " + Material("client.pem") + trustServer), 0);
}

// With the server's own time-outs: a handshake nobody starts waits on the
// association's own thread, not in front of every other peer.
TEST_F(Tls, SilentConnectionsDoNotDelayATrustedEcho) {
    RunningServer server("tls-silent", {TlsSetting("tls-silent", material_.Text(""))}, {},
                         [&](const ScratchFolder& folder) { fs::copy(material_.Native("certs"), folder.Native("certs")); });
    ASSERT_TRUE(server.Server().IsServing());
    // Both peers stay connected until the test ends, so the echo has to get through while their
    // handshakes are pending.
    RawPeer silent(server.Port());
    RawPeer halfHello(server.Port());
    // The first bytes of a TLS record header, then nothing.
    ASSERT_TRUE(halfHello.Send(std::string("\x16\x03\x01", 3)));
    EXPECT_EQ(Echo(server.Port(), "+tls " + Material("client.key") + " " + Material("client.pem") + " +cf " +
                                      Material("ca.pem")),
              0);
}

TEST_F(Tls, AMissingKeyPassesTheRecordOver) {
    testsupport::LogCapture log;
    const SCPSetting broken = TlsSetting("tls-broken", material_.Text(""), "missing.key");
    RunningServer server("tls-broken", {broken, LoopbackSetting("tls-next", FreePort())});
    ASSERT_TRUE(server.Server().IsServing());
    // Serving without TLS shows that the second, plain record was taken.
    EXPECT_FALSE(server.Server().GetUseTLS());
    EXPECT_TRUE(log.HasMessage("unable to load private TLS key from '" + broken.PrivateKey + "'"));
}

}  // namespace
