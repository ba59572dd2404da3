#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/dcmlayer.h>
#include <dcmtk/dcmnet/dcmtrans.h>

#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "import/server/ConnectionWatch.h"
#include "import/server/LowLatencyTransport.h"

namespace {

constexpr double Never = std::numeric_limits<double>::infinity();

// How DCMTK ends a connection before it deletes it: its state machine
// closes the connection when the peer aborts, its association drop closes
// the transport connection.
struct Closing {
    std::string name;
    void (*close)(DcmTransportConnection&);
};

void PrintTo(const Closing& closing, std::ostream* out) { *out << closing.name; }

class WatchedConnectionClosing : public testing::TestWithParam<Closing> {};

// Between the close and the delete the accept thread may take a new
// connection under the same handle number: that connection keeps its watch
// entry, so its deadlines and the server's stop still reach it.
TEST_P(WatchedConnectionClosing, LeavesTheNextConnectionOnTheSameHandleWatched) {
    ConnectionWatch watch;
    const std::unique_ptr<DcmTransportLayer> layer = MakeLowLatencyTransportLayer(watch);
    const int first = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(first, 0);
    watch.Add(first, "first peer", Never, "late");
    DcmTransportConnection* connection = layer->createConnection(first, OFFalse);
    ASSERT_NE(connection, nullptr);

    GetParam().close(*connection);
    EXPECT_EQ(std::string(watch.Peer(first).c_str()), "unknown peer");
    // The system hands out the lowest free number: the one just closed.
    const int second = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(second, first);
    watch.Add(second, "second peer", Never, "late");
    delete connection;

    EXPECT_EQ(std::string(watch.Peer(second).c_str()), "second peer");
    close(second);
}

INSTANTIATE_TEST_SUITE_P(
    WatchedConnection, WatchedConnectionClosing,
    testing::Values(Closing{"Close", [](DcmTransportConnection& connection) { connection.close(); }},
                    Closing{"CloseTransportConnection",
                            [](DcmTransportConnection& connection) { connection.closeTransportConnection(); }}),
    [](const testing::TestParamInfo<Closing>& info) { return info.param.name; });

}  // namespace
