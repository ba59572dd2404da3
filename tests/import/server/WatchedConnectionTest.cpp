#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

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
    const ConnectionWatch::Serial firstWatched = watch.Add(first, "first peer", Never, "late");
    DcmTransportConnection* connection = layer->createConnection(first, OFFalse);
    ASSERT_NE(connection, nullptr);

    GetParam().close(*connection);
    EXPECT_EQ(std::string(watch.Peer(firstWatched).c_str()), "unknown peer");
    EXPECT_EQ(watch.Find(first), ConnectionWatch::None);
    // The system hands out the lowest free number: the one just closed.
    const int second = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(second, first);
    const ConnectionWatch::Serial secondWatched = watch.Add(second, "second peer", Never, "late");
    delete connection;

    EXPECT_EQ(std::string(watch.Peer(secondWatched).c_str()), "second peer");
    EXPECT_EQ(watch.Find(second), secondWatched);
    close(second);
}

// The association's thread gives its connection a last deadline after the
// association ended; by then DCMTK may have closed the connection and the
// accept thread taken a new one on the same number. That deadline, when it
// passes, must not shut the new connection down.
TEST_P(WatchedConnectionClosing, LeavesALateDeadlineOffTheNextConnectionOnTheSameHandle) {
    ConnectionWatch watch;
    const std::unique_ptr<DcmTransportLayer> layer = MakeLowLatencyTransportLayer(watch);
    int first[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, first), 0);
    const ConnectionWatch::Serial firstWatched = watch.Add(first[0], "first peer", Never, "late");
    DcmTransportConnection* connection = layer->createConnection(first[0], OFFalse);
    ASSERT_NE(connection, nullptr);
    GetParam().close(*connection);
    close(first[1]);

    int second[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, second), 0);
    ASSERT_EQ(second[0], first[0]);
    watch.Add(second[0], "second peer", Never, "late");
    watch.SetDeadline(firstWatched, 0, "connection still open after its association ended");
    watch.ShutDownExpired(1);

    // Still open: nothing to read yet, where a shut-down end reads its end.
    char byte = 0;
    EXPECT_EQ(recv(second[1], &byte, 1, MSG_DONTWAIT), -1);
    EXPECT_EQ(errno, EAGAIN);
    delete connection;
    close(second[0]);
    close(second[1]);
}

INSTANTIATE_TEST_SUITE_P(
    WatchedConnection, WatchedConnectionClosing,
    testing::Values(Closing{"Close", [](DcmTransportConnection& connection) { connection.close(); }},
                    Closing{"CloseTransportConnection",
                            [](DcmTransportConnection& connection) { connection.closeTransportConnection(); }}),
    [](const testing::TestParamInfo<Closing>& info) { return info.param.name; });

}  // namespace
