#pragma once
// A relay server of the tests' own, on loopback: it accepts a bounded number
// of connections, each on a thread of its own with a keystream mirroring the
// client's, records every frame it receives (as sent and descrambled) and
// answers each exchange as the test's script says: properly by default, or
// wrongly, silently, with a frame cut short, a header split in two, or a
// length no frame should announce. It stops by itself after its lifetime.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace servertest {

enum class ExchangeKind { KeepAlive, Handshake, Goodbye, Other };

// A frame the server received, with what it knows of it.
struct Exchange {
    int connection = 0;
    // Exchanges of this kind the server saw before this one, on every
    // connection.
    int kindIndex = 0;
    ExchangeKind kind = ExchangeKind::Other;
    // Descrambled when the connection scrambles.
    std::string text;
};

// A file conversation's frames as the server sends them (all plain).
struct OfferedFile {
    std::string name;
    std::string size;
    std::string data;
    // When not 0: the data frame announces this many bytes and the server
    // streams them (a filler pattern, never held whole) in place of `data`,
    // stopping when the receiver goes.
    std::uint64_t streamedBytes = 0;
};

struct Reply {
    // Proper answers a file command as a store would: "Sending File: " with
    // AcceptFile, "Getting File: " with OfferFile of the file it holds (or
    // "No File On Record."), "Sending UID: " with the page of the options.
    enum class Kind { Proper, Text, Silence, CloseMidFrame, SplitHeader, Announce, AcceptFile, OfferFile };
    Kind kind = Kind::Proper;
    // Kind::Text: the reply's text, scrambled as the connection stands.
    // AcceptFile, OfferFile: the text sent before the conversation.
    std::string text;
    // Kind::Announce: the length the header announces (10 bytes follow).
    std::uint32_t announced = 0;
    // Kind::OfferFile: the frames that follow the text.
    OfferedFile file;

    static Reply Proper() { return {}; }
    static Reply Of(std::string text) { return {Kind::Text, std::move(text), 0, {}}; }
    static Reply Silence() { return {Kind::Silence, {}, 0, {}}; }
    static Reply CloseMidFrame() { return {Kind::CloseMidFrame, {}, 0, {}}; }
    // The proper reply, or `text`, with its header sent in two parts.
    static Reply SplitHeader(std::string text = {}) { return {Kind::SplitHeader, std::move(text), 0, {}}; }
    static Reply Announce(std::uint32_t length) { return {Kind::Announce, {}, length, {}}; }
    // Answers "Send Away" and receives the client's file conversation.
    static Reply AcceptFile() { return {Kind::AcceptFile, "Send Away", 0, {}}; }
    // Answers `text`, then sends the file's frames and reads the answer.
    static Reply OfferFile(std::string text, OfferedFile file) {
        return {Kind::OfferFile, std::move(text), 0, std::move(file)};
    }
};

// A file the server received: the announced name, size and the data.
struct ReceivedFile {
    int connection = 0;
    std::string name;
    std::string size;
    std::string data;
};

struct RecordedFrame {
    int connection = 0;
    // The bytes as they arrived.
    std::string raw;
    // Descrambled when the connection scrambled it.
    std::string plain;
    bool scrambled = false;
};

struct RelayServerOptions {
    // 0: any free port.
    int port = 0;
    int maxConnections = 32;
    std::chrono::seconds lifetime{60};
    std::int32_t seed = 12345;
    std::string reportedName = "A1";
    // The loopback address it listens on (any of 127.0.0.0/8).
    std::string address = "127.0.0.1";
    // Where received files are stored (their announced names made paths
    // below it) and fetched files come from ("Viewer/Vumo/SaveFiles/" and
    // the requested name's file part); none when empty.
    std::string folder;
    // The answer to "Sending UID: "; no answer when empty.
    std::string page;
};

class TestRelayServer {
public:
    using Options = RelayServerOptions;
    using Script = std::function<Reply(const Exchange&)>;

    // The 31 characters the server's handshake reply begins with; the seed
    // follows them.
    static std::string HandshakePrefix();

    explicit TestRelayServer(Script script = {}, Options options = {});
    ~TestRelayServer();
    TestRelayServer(const TestRelayServer&) = delete;
    TestRelayServer& operator=(const TestRelayServer&) = delete;

    // False when the port could not be taken.
    bool Listening() const { return listener_ >= 0; }
    int Port() const { return port_; }
    int Connections() const { return connections_.load(); }
    std::vector<RecordedFrame> Frames() const;
    // The frames of one connection.
    std::vector<RecordedFrame> FramesOf(int connection) const;
    std::vector<ReceivedFile> ReceivedFiles() const;
    // Waits until `count` frames have arrived; false after `patience`.
    bool WaitForFrames(std::size_t count, std::chrono::milliseconds patience = std::chrono::seconds(5)) const;
    // Ends the server: no more connections, open ones closed.
    void Stop();

private:
    void AcceptLoop();
    void Serve(int handle, int connection);
    Reply Ask(const Exchange& exchange);
    // The store's answer to a file command or page request.
    Reply ProperAnswer(const Exchange& exchange) const;
    // The file conversations of AcceptFile and OfferFile; false when the
    // connection broke.
    template <typename ReadExactly>
    bool AcceptFile(int handle, int connection, ReadExactly& readExactly);
    template <typename ReadExactly>
    bool OfferFile(int handle, const OfferedFile& file, ReadExactly& readExactly);

    Script script_;
    Options options_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::chrono::steady_clock::time_point end_;
    mutable std::mutex lock_;
    std::vector<RecordedFrame> frames_;
    std::vector<ReceivedFile> files_;
    int kindCounts_[4] = {};
    // One thread a connection. A finished one is joined when the next
    // connection comes: an unjoined thread keeps its stack, and a long run
    // of reconnections would fill a capped address space with them.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> workers_;
    std::thread acceptor_;
};

}  // namespace servertest
