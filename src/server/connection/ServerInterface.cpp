/*
 * Passes each server request to a set of client threads, one per configured host, and gathers
 * their answers. The calls that begin with Current() work on a shared copy of the installed
 * interface, so a replacement cannot destroy it under them. Queuing gives one ticket per client in
 * client order; waiting and judging go by such a list, either the caller's own or a snapshot of
 * tickets_, which holds the latest ticket of each client. Uploads and downloads wait for a bounded
 * time, while connects, keep-alives and texts are queued and judged at once.
 */
#include "server/connection/ServerInterface.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "foundation/files/File.h"
#include "foundation/files/FileSystem.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "server/connection/ServerList.h"
#include "server/queue/PageMailbox.h"
#include "server/queue/WinsockClientThread.h"
#include "server/updater/Runner.h"

namespace {

void RemoveFileIfPresent(const String& path) {
    std::error_code error;
    std::filesystem::remove(ToNativePath(path), error);
}

// Operations run from several threads while the status form may replace
// the interface: each takes its copy under the lock and works on that.
std::mutex interfaceLock;
std::shared_ptr<ServerInterface> theInterface;

std::shared_ptr<ServerInterface> Current() {
    std::lock_guard hold(interfaceLock);
    return theInterface;
}

}  // namespace

ServerInterface::ServerInterface(WithoutServers) {}

ServerInterface::ServerInterface() {
    const String path = WorkingDirectory + "\\Viewer\\Viewer.ini";
    if (!FileExists(path)) {
        Log(path + " does not exist");
        return;
    }
    const ServerList list = ParseServerList(ReadTextFile(path));
    for (const String& line : list.logLines) Log(line);
    // Allocated once at full size, as atomics cannot be moved. Each slot is set while
    // clients_.size() is still the index its client is about to get, which ties tickets_[i] to
    // clients_[i].
    tickets_ = std::make_unique<std::atomic<std::int32_t>[]>(list.hosts.size());
    for (const String& host : list.hosts) {
        tickets_[clients_.size()] = 0;
        clients_.push_back(std::make_unique<WinsockClientThread>(host));
    }
    count = std::int32_t(clients_.size());
    // Made, not started: see Runner.
    if (list.complete) runner_ = std::make_unique<Runner>();
}

// Runs on whichever thread releases the last reference, so that thread bears the wait for the
// client threads to stop.
ServerInterface::~ServerInterface() {
    StopClientThreads();
    clients_.clear();
    count = 0;
}

// Position is the only link between ticket and client: entry i belongs to clients_[i]. The
// returned list stays with the caller, while tickets_[i] can be overwritten by the next request.
std::vector<std::int32_t> ServerInterface::QueueOnAll(const std::function<std::int32_t(WinsockClientThread&)>& queue) {
    std::vector<std::int32_t> tickets;
    tickets.reserve(clients_.size());
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        tickets.push_back(queue(*clients_[i]));
        tickets_[i] = tickets.back();
    }
    return tickets;
}

std::vector<std::int32_t> ServerInterface::Tickets() const {
    std::vector<std::int32_t> tickets;
    for (std::size_t i = 0; i < clients_.size(); ++i) tickets.push_back(tickets_[i].load());
    return tickets;
}

// A disconnected client counts as done, so a server that is down does not hold up the wait; with
// no clients the answer is true. The list needs an entry for each client, as it is indexed by
// client.
bool ServerInterface::AllDoneFor(const std::vector<std::int32_t>& tickets) const {
    for (std::size_t i = 0; i < clients_.size(); ++i)
        if (clients_[i]->Client().IsConnected() && !clients_[i]->IsFinished(tickets[i])) return false;
    return true;
}

// A ticket of -1 is passed over without asking its client. One success is enough, however many
// other clients failed.
bool ServerInterface::AnySucceededFor(const std::vector<std::int32_t>& tickets) const {
    for (std::size_t i = 0; i < clients_.size(); ++i)
        if (tickets[i] != -1 && clients_[i]->Succeeded(tickets[i])) return true;
    return false;
}

// Sleeps before the first test, so even a finished request costs one step. After kWaitSteps steps
// it gives up silently and cancels nothing; callers learn the outcome from the tickets afterwards.
void ServerInterface::WaitFor(const std::vector<std::int32_t>& tickets) const {
    for (int step = 0; step < kWaitSteps; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
        if (AllDoneFor(tickets)) return;
    }
}

void ServerInterface::StopClientThreads() {
    // Every thread is asked first, so the stops' waits overlap.
    for (const auto& client : clients_) client->RequestStop();
    for (const auto& client : clients_) client->Stop(true);
}

bool ServerInterface::RequestText(std::int32_t uid, std::shared_ptr<PageMailbox> destination) {
    // Before any client can answer: a fast failure must find the count.
    if (destination) destination->Expect(uid, std::int32_t(clients_.size()));
    return AnySucceededFor(
        QueueOnAll([&](WinsockClientThread& client) { return client.QueueGetText(uid, destination); }));
}

bool ServerInterface::UploadFile(const String& path) {
    // This call's own tickets: the shared ones may be overwritten meanwhile
    // by another thread's requests, whose results are not this upload's.
    const std::vector<std::int32_t> tickets =
        QueueOnAll([&](WinsockClientThread& client) { return client.QueueSaveFiles(path); });
    WaitFor(tickets);
    return AnySucceededFor(tickets);
}

bool ServerInterface::DownloadFile(const String& path) {
    const std::vector<std::int32_t> tickets =
        QueueOnAll([&](WinsockClientThread& client) { return client.QueueGetFile(path); });
    WaitFor(tickets);
    return AnySucceededFor(tickets);
}

ServerInterface::FetchResult ServerInterface::DownloadInto(const String& name, const String& saveAs,
                                                           std::uint32_t largestFile) {
    if (clients_.empty()) return FetchResult::NoServer;
    // Each client writes a file of its own: two servers answering at once
    // never write into one file.
    const auto ownFile = [&](std::size_t i) { return saveAs + ".part" + String(int(i)); };
    std::vector<std::int32_t> tickets;
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        // Cleared before queuing, because afterwards the client might already be writing the new
        // copy. For a saveAs of "a.zip" the names are "a.zip.part0", "a.zip.part1" and so on.
        RemoveFileIfPresent(ownFile(i));
        tickets.push_back(clients_[i]->QueueGetFile(name, ownFile(i), largestFile));
        tickets_[i] = tickets.back();
    }
    // Like WaitFor, but a fetch already running is waited for even when its
    // client dropped the connection meanwhile: a refusal reconnects inside
    // the request, and its outcome is this fetch's answer.
    const auto pending = [&](std::size_t i) {
        const WinsockClientThread& client = *clients_[i];
        return !client.IsFinished(tickets[i]) && (client.Client().IsConnected() || client.IsRunning(tickets[i]));
    };
    for (int step = 0; step < kWaitSteps; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
        bool any = false;
        for (std::size_t i = 0; i < clients_.size() && !any; ++i) any = pending(i);
        if (!any) break;
    }
    // These flags rank the answers. One client without a record and one that failed give Unusable;
    // one without a record and one never asked give NotOnRecord; a taken copy outranks both.
    bool asked = false, onRecord = false, taken = false;
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        using Outcome = WinsockClient::FetchOutcome;
        const WinsockClientThread& client = *clients_[i];
        // A client that never reached its server has no say; one still
        // busy after the wait had its chance and gave no copy in time.
        const bool finished = client.IsFinished(tickets[i]);
        // An unfinished request is rated Failed for now. If its client is still connected or
        // running the request, the server counts as asked and the result can end as Unusable; if
        // not, the client is passed over.
        const Outcome outcome = finished ? client.FetchOutcomeOf(tickets[i]) : Outcome::Failed;
        if (outcome == Outcome::NotAsked || (!finished && !pending(i))) continue;
        asked = true;
        if (outcome == Outcome::NotOnRecord) continue;
        onRecord = true;
        // Clients are tried in list order. A failed rename leaves taken false, so a later client's
        // copy still gets its chance; once one is taken, further copies are just deleted.
        if (!taken && outcome == Outcome::Received) {
            taken = RenameFile(ownFile(i), saveAs);
            if (!taken) Log("Cannot move the fetched copy to " + saveAs);
        }
        RemoveFileIfPresent(ownFile(i));
    }
    if (taken) return FetchResult::Received;
    if (!asked) return FetchResult::NoServer;
    return onRecord ? FetchResult::Unusable : FetchResult::NotOnRecord;
}

// A line reads like "1) host (name:port) - Connected and Scrambled". The flags are read one after
// the other, so a line can mix two moments while a client changes state.
String ServerInterface::StatusText() const {
    String text;
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        const WinsockClient& client = clients_[i]->Client();
        text += String(int(i + 1)) + ") " + client.Host() + " (" + client.ReportedName() + ":" + String(client.Port()) +
                ") - ";
        if (client.IsConnected())
            text += String("Connected and ") + (client.IsScrambled() ? "Scrambled" : "Unscrambled") + "\n";
        else
            text += "Not Connected \n";
    }
    return text;
}

String ServerInterface::QueueReport() const {
    if (clients_.empty()) return {};
    const WinsockClientThread& first = *clients_.front();
    const std::int32_t requests = first.Requests().Size();
    const std::int32_t current = first.CurrentIndex();
    String report;
    // Walks from index Size() down to kHistoryDepth below the current one. With 5 requests, 3 as
    // the current index and a depth of 2, i runs from 0 to 4 and the indexes from 5 to 1. Size()
    // is read again each round, so requests added meanwhile shift the window.
    for (std::int32_t i = 0; i <= kHistoryDepth + requests - current; ++i)
        report += first.Requests().Describe(first.Requests().Size() - i) + "\n";
    return report;
}

// The answer is taken straight after queuing, with no WaitFor between. WaitForAll followed by
// AnySucceeded is the pair that waits first.
bool ServerInterface::Connect() {
    const auto current = Current();
    if (!current) return false;
    return current->AnySucceededFor(
        current->QueueOnAll([](WinsockClientThread& client) { return client.QueueConnect(); }));
}

bool ServerInterface::KeepAlive() {
    const auto current = Current();
    if (!current) return false;
    return current->AnySucceededFor(
        current->QueueOnAll([](WinsockClientThread& client) { return client.QueueKeepAlive(); }));
}

bool ServerInterface::SendText(const String& text) {
    const auto current = Current();
    if (!current) return false;
    return current->AnySucceededFor(
        current->QueueOnAll([&](WinsockClientThread& client) { return client.QueueSendText(text); }));
}

bool ServerInterface::GetText(std::int32_t uid, std::shared_ptr<PageMailbox> destination) {
    const auto current = Current();
    return current && current->RequestText(uid, std::move(destination));
}

bool ServerInterface::Disconnect() {
    const auto current = Current();
    if (!current) return false;
    // Clients that are already disconnected get no request and keep their old ticket. The threads
    // are stopped afterwards, but the interface stays installed.
    for (std::size_t i = 0; i < current->clients_.size(); ++i)
        if (current->clients_[i]->Client().IsConnected()) current->tickets_[i] = current->clients_[i]->QueueDisconnect();
    current->StopClientThreads();
    return true;
}

bool ServerInterface::SaveFiles(const String& path) {
    const auto current = Current();
    return current && current->UploadFile(path);
}

// LogBegin and LogEnd take the same scope text with no return between them, so the pair is closed
// even when no interface is installed.
bool ServerInterface::GetFile(const String& path) {
    const String scope = "Get File: " + path;
    LogBegin(scope);
    const auto current = Current();
    const bool received = current && current->DownloadFile(path);
    LogEnd(scope);
    return received;
}

ServerInterface::FetchResult ServerInterface::FetchFile(const String& name, const String& saveAs,
                                                        std::uint32_t largestFile) {
    const String scope = "Get File: " + name;
    LogBegin(scope);
    const auto current = Current();
    const FetchResult result = current ? current->DownloadInto(name, saveAs, largestFile) : FetchResult::NoServer;
    LogEnd(scope);
    return result;
}

bool ServerInterface::IsConnected() {
    const auto current = Current();
    if (!current) return false;
    for (const auto& client : current->clients_)
        if (client->Client().IsConnected()) return true;
    return false;
}

// No interface means nothing is pending, hence true, whereas AnySucceeded answers false in that
// case.
bool ServerInterface::AllDone() {
    const auto current = Current();
    return !current || current->AllDoneFor(current->Tickets());
}

void ServerInterface::WaitForAll(bool wait) {
    if (!wait) return;
    const auto current = Current();
    // Waits for the tickets as they stand now; requests queued during the wait are not part of the
    // snapshot.
    if (current) current->WaitFor(current->Tickets());
}

bool ServerInterface::AnySucceeded() {
    const auto current = Current();
    return current && current->AnySucceededFor(current->Tickets());
}

String ServerInterface::GetStatusText() {
    const auto current = Current();
    return current ? current->StatusText() : String();
}

String ServerInterface::GetQueueReport() {
    const auto current = Current();
    return current ? current->QueueReport() : String();
}

// runner_ stays empty when the ini file is missing or the server list is incomplete, so the
// pointer is tested before its flags.
bool ServerInterface::IsUpdating() {
    const auto current = Current();
    return current && current->runner_ && current->runner_->busy;
}

// The finished flag does not count while busy is set, so a run in progress is not reported as
// finished.
bool ServerInterface::IsUpdateFinished() {
    const auto current = Current();
    return current && current->runner_ && current->runner_->finished && !current->runner_->busy;
}

bool ServerInterface::HasNewUpdates() {
    const auto current = Current();
    return current && current->runner_ && current->runner_->received;
}

bool ServerInterface::HasUpdater() {
    const auto current = Current();
    return current && current->runner_ != nullptr;
}

void ServerInterface::StopThreads() {
    if (const auto current = Current()) {
        current->StopClientThreads();
        if (current->runner_) current->runner_->Stop(true);
    }
}

std::int32_t ServerInterface::ServerCount() {
    const auto current = Current();
    return current ? current->count : 0;
}

// The constructor reads the ini file and builds the clients before interfaceLock is taken, so
// other callers can go on using the old interface meanwhile.
std::int32_t CreateServerInterface() { return InstallServerInterface(std::make_unique<ServerInterface>()); }

std::int32_t InstallServerInterface(std::unique_ptr<ServerInterface> made) {
    std::shared_ptr<ServerInterface> replaced;
    std::int32_t servers = 0;
    {
        std::lock_guard hold(interfaceLock);
        replaced = std::move(theInterface);
        theInterface = std::move(made);
        // Read under the lock, because afterwards another thread may already have installed a
        // different interface.
        servers = theInterface ? theInterface->count : 0;
    }
    // The old interface stops its threads outside the lock (or later, when
    // its last caller lets go of it).
    replaced.reset();
    return servers;
}

// Installing null leaves no interface for later calls; those already holding a copy finish on it.
void DeleteServerInterface() { InstallServerInterface(nullptr); }

bool HasServerInterface() {
    std::lock_guard hold(interfaceLock);
    return theInterface != nullptr;
}
