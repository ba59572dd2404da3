#pragma once
// One relay server's thread: it owns the server's WinsockClient and runs the
// requests queued for it one at a time, in queue order. Any thread may queue;
// queuing never waits for the network and returns a ticket with which the
// caller asks later whether the request has run and succeeded. Only this
// thread touches the connection.
//
// Stopping it shuts its socket down, so a send or receive it is blocked in
// returns at once, and joins it within a bounded time; no farewell is sent.
#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/text/String.h"
#include "foundation/threads/CThread.h"
#include "foundation/threads/Semaphore.h"
#include "server/client/WinsockClient.h"
#include "server/queue/PageMailbox.h"
#include "server/queue/ServerRequest.h"

class WinsockClientThread : public CThread {
public:
    // How long a stop waits for the thread to end.
    static constexpr std::uint32_t kStopWaitMs = 2000;

    // Makes the client for the host and starts the thread.
    explicit WinsockClientThread(const String& host);
    // Stops the thread; the connection is left without a farewell.
    ~WinsockClientThread() override;

    // -1 and nothing queued while a Connect is pending.
    std::int32_t QueueConnect();
    std::int32_t QueueDisconnect();
    std::int32_t QueueKeepAlive();
    std::int32_t QueueSendText(const String& text);
    std::int32_t QueueGetText(std::int32_t uid, std::shared_ptr<PageMailbox> destination);
    std::int32_t QueueSaveFiles(const String& localPath);
    // The fetched file is written to `saveAs` (empty: the name itself) when
    // at most `largestFile` bytes (0: the frame cap).
    std::int32_t QueueGetFile(const String& name, const String& saveAs = {}, std::uint32_t largestFile = 0);

    // The request of the ticket has run (false for a ticket below 0).
    bool IsFinished(std::int32_t ticket) const;
    // It has run and succeeded.
    bool Succeeded(std::int32_t ticket) const;
    // The request of the ticket is running now.
    bool IsRunning(std::int32_t ticket) const;
    // A finished GetFile's outcome; Failed for any other ticket.
    WinsockClient::FetchOutcome FetchOutcomeOf(std::int32_t ticket) const;
    // The next request to run; -1 until the thread started its loop.
    std::int32_t CurrentIndex() const { return currentIndex_.load(); }
    const RequestQueue& Requests() const { return requests_; }
    // For the status questions (flags, host, port, reported name).
    const WinsockClient& Client() const { return client_; }

    // Ends the connection's waits and wakes the loop, without waiting.
    void RequestStop();
    // With `terminate`: RequestStop, then waits up to kStopWaitMs for the
    // thread to end.
    std::uint32_t Stop(bool terminate) override;
    std::uint32_t Run(std::uint64_t parameter) override;

private:
    std::int32_t Enqueue(ServerRequest::Handler handler, std::int32_t kind, const String& text = {},
                         std::int32_t uid = 0, std::shared_ptr<PageMailbox> destination = {});

    // The handlers, run on this thread.
    bool Connect(ServerRequest& request);
    bool Disconnect(ServerRequest& request);
    bool KeepAlive(ServerRequest& request);
    bool SendText(ServerRequest& request);
    bool GetText(ServerRequest& request);
    bool SaveFiles(ServerRequest& request);
    bool GetFile(ServerRequest& request);

    WinsockClient client_;
    bool started_ = false;
    RequestQueue requests_;
    Semaphore wake_{0};
    std::atomic<std::int32_t> currentIndex_{-1};
    std::atomic<bool> connectPending_{false};
    std::atomic<bool> stopping_{false};
};
