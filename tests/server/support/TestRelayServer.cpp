/*
 * Plays the relay server for a client under test, over real sockets. AcceptLoop runs on one thread
 * and gives each connection a worker running Serve, which reads length-prefixed frames, records
 * them, asks the script for a reply and falls back on the proper answer. The handshake's answer
 * carries the seed; after it, texts are scrambled in both directions, while the frames of a file
 * conversation stay plain. Workers and test share the records under lock_. The threads end when
 * stopping_ is set or the lifetime runs out, and Stop joins them.
 */
#include "server/support/TestRelayServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "foundation/text/String.h"
#include "server/wire/KeyStream.h"

namespace servertest {

namespace {

const char* const kHandshakeText = "Do it better, faster, stronger: ";
// Larger frames than a test sends end the connection.
constexpr std::uint32_t kLargestFrame = 16u << 20;

std::string Header(std::uint32_t length) {
    return {char(length), char(length >> 8), char(length >> 16), char(length >> 24)};
}

bool SendAll(int handle, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error return; without it SIGPIPE could end the whole test process.
        const ssize_t n = send(handle, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

std::uint32_t FrameLength(const std::string& header) {
    // Needs four bytes, lowest first. Each goes through uint8_t, because a negative char would
    // otherwise fill the upper bits with ones: 2C 01 00 00 is 44 + 256 = 300.
    return std::uint32_t(std::uint8_t(header[0])) | std::uint32_t(std::uint8_t(header[1])) << 8 |
           std::uint32_t(std::uint8_t(header[2])) << 16 | std::uint32_t(std::uint8_t(header[3])) << 24;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::string TestRelayServer::HandshakePrefix() {
    const std::string prefix = "Relay test server, seed follows";
    // Serve reads the seed from index 31, so a prefix of another length would cut it wrongly.
    // sizeof counts the closing zero, hence the -1.
    static_assert(sizeof("Relay test server, seed follows") - 1 == 31, "the seed starts at index 31");
    return prefix;
}

TestRelayServer::TestRelayServer(Script script, Options options)
    : script_(std::move(script)), options_(std::move(options)),
      end_(std::chrono::steady_clock::now() + options_.lifetime) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, options_.address.c_str(), &address.sin_addr);
    address.sin_port = htons(std::uint16_t(options_.port));
    socklen_t length = sizeof address;
    // With port 0 the system picks a free port, and getsockname tells which one. On failure
    // listener_ becomes -1 and no thread starts.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

TestRelayServer::~TestRelayServer() { Stop(); }

// The acceptor is joined first, because it alone adds to workers_, which has no lock; after that
// the list can be walked. The listener is closed last, since the acceptor polls it. A second call
// finds nothing to join and listener_ at -1.
void TestRelayServer::Stop() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    for (Worker& worker : workers_)
        if (worker.thread.joinable()) worker.thread.join();
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
}

std::vector<RecordedFrame> TestRelayServer::Frames() const {
    std::lock_guard<std::mutex> hold(lock_);
    return frames_;
}

std::vector<RecordedFrame> TestRelayServer::FramesOf(int connection) const {
    std::vector<RecordedFrame> found;
    for (const RecordedFrame& frame : Frames())
        if (frame.connection == connection) found.push_back(frame);
    return found;
}

std::vector<ReceivedFile> TestRelayServer::ReceivedFiles() const {
    std::lock_guard<std::mutex> hold(lock_);
    return files_;
}

bool TestRelayServer::WaitForFrames(std::size_t count, std::chrono::milliseconds patience) const {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < end) {
        if (Frames().size() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Frames().size() >= count;
}

void TestRelayServer::AcceptLoop() {
    while (!stopping_ && std::chrono::steady_clock::now() < end_) {
        pollfd entry{listener_, POLLIN, 0};
        if (poll(&entry, 1, 20) <= 0) continue;
        const int handle = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (handle < 0) continue;
        if (connections_.load() >= options_.maxConnections) {
            close(handle);
            continue;
        }
        const int connection = connections_++;
        // Finished workers are joined here so that they don't pile up. done is set as the thread's
        // last step, so the join hardly waits.
        std::erase_if(workers_, [](Worker& worker) {
            if (!worker.done->load()) return false;
            worker.thread.join();
            return true;
        });
        // Shared by the thread and its entry in workers_, so the flag stays put when the vector
        // moves its entries.
        auto done = std::make_shared<std::atomic<bool>>(false);
        workers_.push_back({std::thread([this, handle, connection, done] {
                                Serve(handle, connection);
                                done->store(true);
                            }),
                            done});
    }
}

// Without a script, or when the script says Proper, ProperAnswer decides; other replies pass as
// they are. ProperAnswer may say Proper too, which leaves the text for Serve to fill in.
Reply TestRelayServer::Ask(const Exchange& exchange) {
    Reply reply = script_ ? script_(exchange) : Reply::Proper();
    return reply.kind == Reply::Kind::Proper ? ProperAnswer(exchange) : reply;
}

Reply TestRelayServer::ProperAnswer(const Exchange& exchange) const {
    const std::string& text = exchange.text;
    if (StartsWith(text, "Sending File: ")) return Reply::AcceptFile();
    if (StartsWith(text, "Sending UID: ")) return options_.page.empty() ? Reply::Silence() : Reply::Of(options_.page);
    if (StartsWith(text, "Getting File: ")) {
        // 14 is the length of "Getting File: ". For a request such as Saves\one.dat just one.dat
        // is looked up, while the answer carries the name as requested.
        const std::string requested = text.substr(14);
        const std::size_t cut = requested.find_last_of("\\/");
        const std::string fileName = cut == std::string::npos ? requested : requested.substr(cut + 1);
        const std::filesystem::path stored =
            std::filesystem::path(options_.folder) / "Viewer" / "Vumo" / "SaveFiles" / fileName;
        std::error_code error;
        if (options_.folder.empty() || !std::filesystem::is_regular_file(stored, error))
            return Reply::Of("No File On Record.");
        std::ifstream in(stored, std::ios::binary);
        std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string size = std::to_string(data.size());
        return Reply::OfferFile("Sending: " + requested, {requested, size, std::move(data)});
    }
    return Reply::Proper();
}

// Runs after Serve has sent the reply that invites the file. Its frames are read as they come,
// without the keystream. True lets Serve go on with the connection, false ends it. The size is
// kept as the text received and not compared with the data.
template <typename ReadExactly>
bool TestRelayServer::AcceptFile(int handle, int connection, ReadExactly& readExactly) {
    const auto readFrame = [&](std::string& payload) {
        std::string header;
        if (!readExactly(header, 4)) return false;
        const std::uint32_t length = FrameLength(header);
        return length <= kLargestFrame && readExactly(payload, length);
    };
    ReceivedFile file{connection, {}, {}, {}};
    if (!readFrame(file.name)) return false;
    // With this text in place of a name no size or data is awaited, and the connection goes on.
    if (file.name.find("MAJOR PROBLEM FILE COULDN'T LOAD") != std::string::npos) return true;
    if (!readFrame(file.size) || !readFrame(file.data)) return false;
    if (!options_.folder.empty()) {
        std::string relative = file.name;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::filesystem::path stored = std::filesystem::path(options_.folder) / relative;
        std::error_code error;
        std::filesystem::create_directories(stored.parent_path(), error);
        std::ofstream(stored, std::ios::binary | std::ios::trunc) << file.data;
    }
    {
        // The file is stored and recorded before the answer goes out, so a client that has the
        // answer finds both done.
        std::lock_guard<std::mutex> hold(lock_);
        files_.push_back(file);
    }
    const std::string answer = "Got It In 0.010000 Seconds";
    return SendAll(handle, Header(std::uint32_t(answer.size())) + answer);
}

template <typename ReadExactly>
bool TestRelayServer::OfferFile(int handle, const OfferedFile& file, ReadExactly& readExactly) {
    for (const std::string* frame : {&file.name, &file.size})
        if (!SendAll(handle, Header(std::uint32_t(frame->size())) + *frame)) return false;
    if (file.streamedBytes > 0) {
        if (!SendAll(handle, Header(std::uint32_t(file.streamedBytes)))) return false;
        // Filler goes out in pieces of 65536 bytes instead of the whole file being built in
        // memory: 100000 bytes are sent as 65536 and 34464. stopping_ is looked at before each
        // piece, so Stop need not wait for the rest.
        const std::string piece(1u << 16, 'F');
        for (std::uint64_t left = file.streamedBytes; left > 0;) {
            const std::size_t now = std::size_t(std::min<std::uint64_t>(left, piece.size()));
            if (stopping_ || !SendAll(handle, piece.substr(0, now))) return false;
            left -= now;
        }
    } else if (!SendAll(handle, Header(std::uint32_t(file.data.size())) + file.data)) {
        return false;
    }
    // The receiver's answer ends the conversation.
    std::string header, answer;
    if (!readExactly(header, 4)) return false;
    return readExactly(answer, FrameLength(header));
}

void TestRelayServer::Serve(int handle, int connection) {
    // Receives time out after 20 ms, which gives readExactly the chance to look at running(). The
    // bytes already received are kept, so a slow peer can finish its frame.
    const timeval wait{0, 20000};
    setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const auto running = [this] { return !stopping_ && std::chrono::steady_clock::now() < end_; };
    // Reads exactly `count` bytes; false when the peer closed or the
    // server stops.
    const auto readExactly = [&](std::string& bytes, std::size_t count) {
        bytes.assign(count, '\0');
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = recv(handle, bytes.data() + got, count - got, 0);
            if (n == 0) return false;
            if (n < 0) {
                if ((errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && running()) continue;
                return false;
            }
            got += std::size_t(n);
        }
        return true;
    };
    KeyStream keys;
    bool scrambled = false;
    for (;;) {
        std::string header, raw;
        if (!readExactly(header, 4)) break;
        const std::uint32_t length = std::uint32_t(std::uint8_t(header[0])) | std::uint32_t(std::uint8_t(header[1])) << 8 |
                                     std::uint32_t(std::uint8_t(header[2])) << 16 |
                                     std::uint32_t(std::uint8_t(header[3])) << 24;
        if (length > kLargestFrame || !readExactly(raw, length)) break;

        // The handshake always comes plain, even on a scrambling
        // connection: it starts the scrambling afresh.
        const bool handshake = StartsWith(raw, kHandshakeText);
        RecordedFrame frame{connection, raw, raw, false};
        if (handshake) {
            scrambled = false;
        } else if (scrambled) {
            frame.plain = keys.ScrambleText(String(raw));
            frame.scrambled = true;
        }
        const ExchangeKind kind = handshake                                  ? ExchangeKind::Handshake
                                  : StartsWith(frame.plain, "Fall in: ")    ? ExchangeKind::KeepAlive
                                  : frame.plain == "Goodbye."               ? ExchangeKind::Goodbye
                                                                            : ExchangeKind::Other;
        Exchange exchange{connection, 0, kind, frame.plain};
        {
            std::lock_guard<std::mutex> hold(lock_);
            frames_.push_back(frame);
            // The index counts the frames of one kind over all connections, from 0, so a script
            // can single out the second handshake as index 1.
            exchange.kindIndex = kindCounts_[int(kind)]++;
        }
        // Called without the lock, so that a script may itself ask for Frames().
        Reply reply = Ask(exchange);
        const bool splitText = reply.kind == Reply::Kind::SplitHeader && !reply.text.empty();
        // Proper, or SplitHeader without a text, gets the standard text for keep-alives and
        // handshakes; for the other kinds nothing is sent. A SplitHeader with its own text goes
        // out as given.
        if ((reply.kind == Reply::Kind::Proper || reply.kind == Reply::Kind::SplitHeader) && !splitText) {
            if (kind == ExchangeKind::KeepAlive)
                reply.text = "Reporting for Duty: " + options_.reportedName;
            else if (kind == ExchangeKind::Handshake)
                reply.text = HandshakePrefix() + std::to_string(options_.seed);
            else
                continue;
        }
        if (reply.kind == Reply::Kind::Silence) continue;
        if (reply.kind == Reply::Kind::AcceptFile || reply.kind == Reply::Kind::OfferFile) {
            // Just this announcement is scrambled; the file frames after it are plain.
            const std::string text = scrambled ? std::string(keys.ScrambleText(String(reply.text))) : reply.text;
            if (!SendAll(handle, Header(std::uint32_t(text.size())) + text)) break;
            if (!(reply.kind == Reply::Kind::AcceptFile ? AcceptFile(handle, connection, readExactly)
                                                        : OfferFile(handle, reply.file, readExactly)))
                break;
            continue;
        }
        if (reply.kind == Reply::Kind::CloseMidFrame) {
            // The header promises 10 bytes but 5 follow before the close, so the client is cut off
            // inside a frame.
            SendAll(handle, Header(10) + "01234");
            break;
        }
        if (reply.kind == Reply::Kind::Announce) {
            if (!SendAll(handle, Header(reply.announced) + "0123456789")) break;
            continue;
        }
        std::string text = reply.text;
        if (!handshake && scrambled) text = keys.ScrambleText(String(text));
        const std::string bytes = Header(std::uint32_t(text.size())) + text;
        bool sent = false;
        if (reply.kind == Reply::Kind::SplitHeader) {
            sent = SendAll(handle, bytes.substr(0, 2));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            sent = sent && SendAll(handle, bytes.substr(2));
        } else {
            sent = SendAll(handle, bytes);
        }
        if (!sent) break;
        // The client seeds its keystream from what follows the prefix, as
        // the server does here.
        if (handshake && text.size() > 30 && String(text.substr(31)).IsInteger()) {
            // Done after sending, as the answer itself goes out plain. With the 31 characters of
            // the prefix and a seed of 1234, substr(31) gives "1234"; a text without a number
            // there leaves the connection plain.
            keys.Seed(String(text.substr(31)).ToInt());
            scrambled = true;
        }
    }
    close(handle);
}

}  // namespace servertest
