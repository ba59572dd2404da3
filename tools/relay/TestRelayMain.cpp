// velkora-test-relay: the tests' relay server as a program, so that a
// person (or an end-to-end test) can run the viewer against a relay on this
// machine. It answers keep-alives and the seed handshake, stores the files
// it is sent below --folder and serves them back from there, answers every
// page request with --page, and prints each text it receives, one line per
// frame, until it is interrupted. With --silent it answers only the
// keep-alives and the handshake: every page and file request waits.
//
//   velkora-test-relay --port 63026 --folder /tmp/relay --page "Heart<HR>"
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "server/support/TestRelayServer.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

// Control bytes as \xNN, so that one frame stays one line.
std::string Printable(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(static_cast<unsigned char>(c)));
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

int Usage() {
    std::fprintf(stderr, "usage: velkora-test-relay [--port N] [--address 127.0.0.x] [--folder PATH] [--page TEXT] [--silent]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    servertest::RelayServerOptions options;
    options.port = 63026;
    options.maxConnections = 1 << 20;
    options.lifetime = std::chrono::hours(24 * 365);
    bool silent = false;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--silent") {
            silent = true;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        if (name == "--port")
            options.port = std::atoi(value.c_str());
        else if (name == "--address")
            options.address = value;
        else if (name == "--folder")
            options.folder = value;
        else if (name == "--page")
            options.page = value;
        else
            return Usage();
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    servertest::TestRelayServer::Script script;
    if (silent)
        script = [](const servertest::Exchange& exchange) {
            return exchange.kind == servertest::ExchangeKind::Other ? servertest::Reply::Silence()
                                                                    : servertest::Reply::Proper();
        };
    servertest::TestRelayServer server(script, options);
    if (!server.Listening()) {
        std::fprintf(stderr, "cannot listen on %s:%d\n", options.address.c_str(), options.port);
        return 1;
    }
    std::printf("Listening on %s:%d\n", options.address.c_str(), server.Port());
    std::fflush(stdout);
    std::size_t printed = 0;
    while (!stopRequested) {
        const auto frames = server.Frames();
        for (; printed < frames.size(); ++printed)
            std::printf("%d: %s\n", frames[printed].connection, Printable(frames[printed].plain).c_str());
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    server.Stop();
    return 0;
}
