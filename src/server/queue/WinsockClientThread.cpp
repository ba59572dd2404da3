/*
 * Runs one relay server's requests on a thread of its own. The Queue methods build a
 * ServerRequest, append it to requests_ and release wake_; Run takes the requests in order, calls
 * each one's handler through its member pointer and publishes the result in the request's flags
 * and in currentIndex_. The status methods read those, so they do not wait for the network.
 * Handlers copy the fields they need under the list's lock and talk to the server without holding
 * it, which keeps queuing quick.
 */
#include "server/queue/WinsockClientThread.h"

#include <utility>

#include "foundation/logging/Log.h"
#include "foundation/net/SocketErrorNames.h"
#include "foundation/threads/FrameDemand.h"
#include "foundation/time/BuildStamp.h"

namespace {

void ErrorLine(int line, const char* function, const String& message) {
    Log(LogErrorLine(line, String("WinsockClientThread::") + function, message));
}

}  // namespace

WinsockClientThread::WinsockClientThread(const String& host) : client_(host) {
    // Started in the body, when the queue, the semaphore and the atomics that Run uses are all
    // constructed.
    started_ = Start(0) == 0;
}

WinsockClientThread::~WinsockClientThread() {
    if (started_) Stop(true);
    // The body uses this object's members: it must have returned before they
    // go.
    StopAndWait();
}

std::int32_t WinsockClientThread::Enqueue(ServerRequest::Handler handler, std::int32_t kind, const String& text,
                                          std::int32_t uid, std::shared_ptr<PageMailbox> destination) {
    auto request = std::make_unique<ServerRequest>();
    request->handler = handler;
    request->kind = kind;
    request->text = text;
    request->uid = uid;
    request->destination = std::move(destination);
    const std::int32_t ticket = requests_.Enqueue(std::move(request));
    // Also for a duplicate: the wake-up finds nothing new and waits again.
    wake_.Release();
    return ticket;
}

std::int32_t WinsockClientThread::QueueConnect() {
    bool pending = false;
    // The exchange lets one caller through when several threads ask at once; the Connect handler
    // clears the flag again.
    if (!connectPending_.compare_exchange_strong(pending, true)) return -1;
    return Enqueue(&WinsockClientThread::Connect, kRequestConnect);
}

std::int32_t WinsockClientThread::QueueDisconnect() {
    return Enqueue(&WinsockClientThread::Disconnect, kRequestDisconnect);
}

std::int32_t WinsockClientThread::QueueKeepAlive() { return Enqueue(&WinsockClientThread::KeepAlive, kRequestKeepAlive); }

std::int32_t WinsockClientThread::QueueSendText(const String& text) {
    return Enqueue(&WinsockClientThread::SendText, kRequestSendText, text);
}

std::int32_t WinsockClientThread::QueueGetText(std::int32_t uid, std::shared_ptr<PageMailbox> destination) {
    return Enqueue(&WinsockClientThread::GetText, kRequestGetText, {}, uid, std::move(destination));
}

std::int32_t WinsockClientThread::QueueSaveFiles(const String& localPath) {
    return Enqueue(&WinsockClientThread::SaveFiles, kRequestSaveFiles, localPath);
}

std::int32_t WinsockClientThread::QueueGetFile(const String& name, const String& saveAs, std::uint32_t largestFile) {
    // Built here because saveAs and largestFile must be set before the request enters the list:
    // the duplicate test reads them there, and the thread may run the request at once.
    auto request = std::make_unique<ServerRequest>();
    request->handler = &WinsockClientThread::GetFile;
    request->kind = kRequestGetFile;
    request->text = name;
    request->saveAs = saveAs;
    request->largestFile = largestFile;
    const std::int32_t ticket = requests_.Enqueue(std::move(request));
    wake_.Release();
    return ticket;
}

bool WinsockClientThread::IsRunning(std::int32_t ticket) const {
    const ServerRequest* request = requests_.At(ticket);
    return request && request->running.load();
}

WinsockClient::FetchOutcome WinsockClientThread::FetchOutcomeOf(std::int32_t ticket) const {
    const ServerRequest* request = IsFinished(ticket) ? requests_.At(ticket) : nullptr;
    if (!request || request->kind != kRequestGetFile) return WinsockClient::FetchOutcome::Failed;
    return WinsockClient::FetchOutcome(request->outcome.load());
}

// The index moves past a request only after its result is stored: at currentIndex_ 3, tickets 0 to
// 2 have run. At the initial -1 none has.
bool WinsockClientThread::IsFinished(std::int32_t ticket) const { return ticket >= 0 && ticket < currentIndex_.load(); }

bool WinsockClientThread::Succeeded(std::int32_t ticket) const {
    if (!IsFinished(ticket)) return false;
    const ServerRequest* request = requests_.At(ticket);
    return request && request->success.load();
}

void WinsockClientThread::RequestStop() {
    // The flag goes first: with Interrupt before it, the loop could end the interrupted request
    // and start another one.
    stopping_ = true;
    client_.Interrupt();
    wake_.Release();
}

std::uint32_t WinsockClientThread::Stop(bool terminate) {
    if (terminate) {
        RequestStop();
        Wait(kStopWaitMs);
    }
    return CThread::Stop(terminate);
}

std::uint32_t WinsockClientThread::Run(std::uint64_t) {
    LogOpenForThread("WsCT");
    Log("Version: " + BuildStamp());
    currentIndex_ = 0;
    while (!stopping_) {
        // The list is looked at before the first wait, so a request queued before the thread got
        // here runs straight away. A wake-up left over from that finds null and leads to another
        // wait.
        if (ServerRequest* request = requests_.At(currentIndex_.load())) {
            request->running = true;
            const bool succeeded = (this->*(request->handler))(*request);
            // Success is stored before finished and before the index moves, so a caller that sees
            // the ticket as finished reads the final result.
            request->success = succeeded;
            request->finished = true;
            request->running = false;
            ++currentIndex_;
            // What the answer changed (the connection's status, a page, an
            // update's state) shows with the next frame.
            FrameDemand::Request();
            // Requests queued after a farewell never run.
            if (request->kind == kRequestDisconnect) break;
        }
        wake_.Wait(-1);
    }
    return 0;
}

bool WinsockClientThread::Connect(ServerRequest&) {
    if (client_.IsConnected()) {
        // Cleared on this path too, or QueueConnect would return -1 from then on.
        connectPending_ = false;
        return true;
    }
    client_.ResetLastError();
    client_.Connect(false);
    connectPending_ = false;
    return client_.IsConnected();
}

bool WinsockClientThread::Disconnect(ServerRequest&) {
    if (client_.IsConnected()) client_.Disconnect();
    return !client_.IsConnected();
}

bool WinsockClientThread::KeepAlive(ServerRequest&) {
    // Without a connection this request fails and leaves the connecting to a Connect behind it in
    // the queue; when one is already pending, QueueConnect adds nothing.
    if (client_.IsConnected())
        client_.KeepAlive();
    else
        QueueConnect();
    return client_.IsConnected();
}

bool WinsockClientThread::SendText(ServerRequest& request) {
    String text;
    requests_.Locked([&] { text = request.text; });
    Log(text);
    String reply;
    bool succeeded = false;
    if (client_.SendText(text) && client_.ReceiveText(reply)) {
        // Only this exact reply counts as success; any other is logged, so the server's answer can
        // be read there.
        succeeded = reply == "Thanks.";
        if (!succeeded) Log(reply);
    }
    // The entry stays in the list for good, so its text is dropped whether the sending worked or
    // not.
    requests_.Locked([&] { request.text.clear(); });
    return succeeded;
}

bool WinsockClientThread::GetText(ServerRequest& request) {
    std::int32_t uid = 0;
    std::shared_ptr<PageMailbox> destination;
    requests_.Locked([&] {
        // Emptied before the transfer, so the same page asked for again meanwhile no longer
        // matches this entry and gets a request of its own. The local pointer keeps the box alive
        // until the handler ends.
        uid = request.uid;
        request.uid = 0;
        destination = std::move(request.destination);
        request.destination.reset();
    });
    // Every way this request ends without a page is told to the box, so
    // the page thread can say that the page cannot be had.
    const auto fail = [&](const String& reason) {
        ErrorLine(__LINE__, "GetText", reason);
        if (destination) destination->PutFailure(uid, reason);
        return false;
    };
    if (!client_.IsConnected()) return fail("Unable to Write Get Text: not connected");
    if (!client_.SendText("Sending UID: " + String(uid)))
        return fail("Unable to Write Get Text: " + GetWinsockErrorName(WSAGetLastError()));
    String reply;
    if (!client_.ReceiveText(reply)) return fail("Unable to Read Get Text: " + client_.LastReceiveError().Describe());
    if (!destination) {
        ErrorLine(__LINE__, "GetText", "No Text Pointer? WTF?");
        return false;
    }
    // The last reply wins: the page thread shows only the latest.
    destination->PutPage(uid, reply);
    return true;
}

bool WinsockClientThread::SaveFiles(ServerRequest& request) {
    String path;
    requests_.Locked([&] { path = request.text; });
    return client_.SendFile(path, "", "SaveFiles");
}

bool WinsockClientThread::GetFile(ServerRequest& request) {
    String name, saveAs;
    std::uint32_t largestFile = 0;
    requests_.Locked([&] {
        name = request.text;
        saveAs = request.saveAs;
        largestFile = request.largestFile;
    });
    const WinsockClient::FetchOutcome outcome = client_.FetchFile(name, saveAs, largestFile);
    // Stored before the handler returns, so it is in place by the time FetchOutcomeOf sees the
    // ticket as finished.
    request.outcome = std::int32_t(outcome);
    return outcome == WinsockClient::FetchOutcome::Received;
}
