#pragma once
// One request queued for a relay client thread, and the thread's list of
// them. The list only grows, so a ticket (a request's index) stays valid for
// the thread's life; it also serves as the connection's history.
//
// The client thread writes the flags (atomics) while other threads read
// them; the fields the duplicate test compares (destination, uid, text) are
// changed only under the list's lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/text/String.h"
#include "server/queue/PageMailbox.h"

class WinsockClientThread;
struct ServerRequest;

enum RequestKind : std::int32_t {
    kRequestConnect = 0,
    kRequestDisconnect = 1,
    kRequestKeepAlive = 2,
    kRequestSendText = 3,
    kRequestGetText = 4,
    kRequestSaveFiles = 5,
    kRequestGetFile = 6,
};

struct ServerRequest {
    using Handler = bool (WinsockClientThread::*)(ServerRequest&);

    Handler handler = nullptr;
    std::int32_t kind = kRequestConnect;
    // "Past", "Current" and the result in the history.
    std::atomic<bool> finished{false};
    std::atomic<bool> running{false};
    std::atomic<bool> success{false};
    // GetText: where the reply goes; dropped once the request has run.
    std::shared_ptr<PageMailbox> destination;
    // GetText: the record asked for; 0 once the request runs.
    std::int32_t uid = 0;
    // SendText: the text; SaveFiles: the local path; GetFile: the name.
    String text;
    // GetFile: where the fetched file goes (empty: the name itself) and the
    // largest file accepted (0: the frame cap).
    String saveAs;
    std::uint32_t largestFile = 0;
    // GetFile: a WinsockClient::FetchOutcome, set before `finished`.
    std::atomic<std::int32_t> outcome{0};

    // Same handler, kind, destination, uid, text, saveAs and largestFile.
    bool SameAs(const ServerRequest& other) const;
};

class RequestQueue {
public:
    // Room for this many requests is made at once.
    static constexpr std::size_t kReserved = 1000;

    RequestQueue() { requests_.reserve(kReserved); }
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    // Appends the request unless the last one is unfinished and the same;
    // returns the ticket: the new request's index, or that of the request it
    // joins.
    std::int32_t Enqueue(std::unique_ptr<ServerRequest> request);
    // The request at `index`, or null outside the list. Requests are never
    // removed, so the pointer stays good while the queue lives.
    ServerRequest* At(std::int32_t index) const;
    std::int32_t Size() const;
    // "\t<i>) Type: <k> Past: <0/1> Current: <0/1> Success: <0/1>", or ""
    // for an index outside the list.
    String Describe(std::int32_t index) const;
    // Runs `change` under the list's lock: for the compared fields.
    template <typename Change>
    void Locked(Change&& change) {
        std::lock_guard<std::mutex> hold(lock_);
        change();
    }

private:
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<ServerRequest>> requests_;
};
