/*
 * Runs the listening side of the storage server. One background task walks the settings list until
 * a record can be locked, bound to its port and given a transport layer, then accepts connections
 * for it until Stop. Each accepted socket is counted, put under the connection watch's deadline
 * and handed to a thread of its own, which counts itself out at the end. tasksMutex guards that
 * count and the task flag, propertiesMutex the served record's properties. Stop waits for both to
 * clear, because the threads use this object through a plain pointer.
 */
#include "import/server/StoreSCP.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dul.h>
#include <dcmtk/dcmtls/tlslayer.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <thread>

#include "foundation/files/File.h"
#include "foundation/files/FileSystem.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "foundation/time/Clock.h"
#include "foundation/threads/WorkerThreads.h"
#include "import/server/AcceptedSocketHandoff.h"
#include "import/server/DicomConditionText.h"
#include "import/server/LowLatencyTransport.h"
#include "import/server/ReceivedFileWriter.h"
#include "import/server/SCPSettings.h"
#include "platform/system/InstanceLock.h"
#include "platform/system/ServerSockets.h"
#include "platform/system/SocketOptions.h"

namespace {

// Records past this many are never tried. A shorter list is no trouble, as RunServer answers false
// for each index beyond its end.
constexpr std::size_t MaximumRecords = 64;
// How often the accept loop looks at the stop flag and the connections'
// deadlines while nobody connects.
constexpr int AcceptPollSeconds = 1;
// A connection that waits but cannot be taken (a full descriptor table)
// fails every accept at once: the loop pauses instead of spinning.
constexpr auto FailurePause = std::chrono::milliseconds(200);
// Connections beyond the association limit that still get a thread, to read
// their request and answer it with a rejection; any beyond those are closed.
constexpr int RejectingAssociations = 8;

// The default record gives "Global\Velkora_104_RAVUVIROVE". Records that differ only in their TLS
// fields share a name, and so a lock.
String InstanceName(const SCPSetting& setting) {
    return "Global\\" + setting.Alias + "_" + String(static_cast<int>(setting.Port)) + "_" + setting.Title;
}

// Asking also takes the lock: after a false answer this process holds the name.
bool IsInstanceInUse(const String& name) {
    if (TakeInstanceLock(name)) return false;
    Log("Already Found Instance of: " + name);
    return true;
}

// The TLS set-up of the acceptor; false when the server's identity cannot
// be loaded, so the record is passed over.
bool SetupTLS(DcmTLSTransportLayer& layer, const String& privateKey, const String& certificate) {
    const String certificates = WorkingDirectory + "\\certs";
    // A failure here costs only the trusted certificates, so the set-up goes on; the server's own
    // key and certificate are required.
    if (layer.addTrustedCertificateDir(ToNativePath(certificates).c_str(), DCF_Filetype_PEM).bad())
        Log("unable to load certificates from directory 'certs', ignoring");
    if (layer.setPrivateKeyFile(ToNativePath(privateKey).c_str(), DCF_Filetype_PEM).bad()) {
        Log("unable to load private TLS key from '" + privateKey + "'");
        return false;
    }
    if (layer.setCertificateFile(ToNativePath(certificate).c_str(), DCF_Filetype_PEM).bad()) {
        Log("unable to load certificate from '" + certificate + "'");
        return false;
    }
    // Needs both files loaded, so it comes after the two steps above.
    if (!layer.checkPrivateKeyMatchesCertificate()) {
        Log("private key '" + privateKey + "' and certificate '" + certificate + "' do not match");
        return false;
    }
    // The profile selects the cipher suites and the second call puts them into effect, so the
    // order matters.
    if (layer.setTLSProfile(TSP_Profile_BCP195).bad() || layer.activateCipherSuites().bad()) {
        Log("unable to set selected cipher suites");
        return false;
    }
    // A certificate the peer presents is verified, but a peer that presents none can still
    // connect.
    layer.setCertificateVerification(DCV_checkCertificate);
    return true;
}

}  // namespace

StoreSCP::StoreSCP() = default;

StoreSCP::~StoreSCP() {
    // Comes first because association threads may still be writing into the folder and using the
    // members.
    Stop();
    // Until a record is tried this is the one-character ".", which the length test below spares.
    const String folder = GetOutputDirectory();
    // What cannot be deleted now is deleted when the folder is next used.
    if (folder.size() >= 2) static_cast<void>(DeleteFolder(folder.c_str()));
}

void StoreSCP::LoadSettings(const String& path) { LoadSCPSettings(path); }
void StoreSCP::SaveSettings(const String& path) { SaveSCPSettings(path); }
void StoreSCP::ResetSettings() { ResetSCPSettings(); }

void StoreSCP::StartServer() {
    if (!dcmDataDict.isDictionaryLoaded())
        Log("Warning: no data dictionary loaded, check environment variable: DCMDICTPATH");
    // Spares each connection a reverse name lookup, which can hold it up for long when the name
    // service is slow.
    dcmDisableGethostbyaddr.set(OFTrue);
    IgnoreBrokenPipeSignal();
    {
        // Set before the task exists, so a Stop right after StartServer waits for it instead of
        // returning while the task is about to use this object.
        std::lock_guard<std::mutex> lock(tasksMutex);
        serverTaskRunning = true;
    }
    RunAsyncService("StoreSCP::StartServer", [this] { ServeSettings(); });
}

void StoreSCP::ServeSettings() {
    // Before any record's folder is used: what a killed program was still
    // receiving never becomes a file, here or in another record's folder.
    RemoveEndedReceptionTemporaries(WorkingDirectory + "\\Scratch\\");
    // Nothing sets stopFlag back to false, so a server started again after Stop tries no record
    // and its task ends at once.
    for (std::size_t index = 0; index < MaximumRecords && !stopFlag; ++index) {
        bool served = false;
        try {
            served = RunServer(index);
        } catch (const std::exception&) {
            Log("StartSCP Server Crashed");
        }
        if (served) break;
    }
    // Notified with the lock held: a waiting Stop cannot return, and the object cannot be
    // destroyed, until the notification is done.
    std::lock_guard<std::mutex> lock(tasksMutex);
    serverTaskRunning = false;
    tasksEnded.notify_all();
}

bool StoreSCP::RunServer(std::size_t index) {
    if (index >= SCPSettings().size()) return false;
    const SCPSetting setting = SCPSettings()[index];
    const String name = InstanceName(setting);
    Log("Testing SCP Instance: " + name);
    // Settled before the folder is touched, so a record that is passed over here does not get its
    // folder emptied.
    if (IsInstanceInUse(name)) return false;
    Log("Using Instance: " + name);

    const String folder = WorkingDirectory + "\\Scratch\\" + String(static_cast<int>(index)) + "\\";
    // Files an earlier run left; a folder that cannot be emptied is still used.
    static_cast<void>(DeleteFolder(folder.c_str()));
    std::error_code error;
    // The error_code form keeps a failure from throwing, which would end this record's turn.
    std::filesystem::create_directories(ToNativePath(folder), error);
    {
        // Published before the network opens, so the first association already finds the right
        // folder and title.
        std::lock_guard<std::mutex> lock(propertiesMutex);
        outputDirectory = folder;
        alias = setting.Alias;
        port = setting.Port;
        title = setting.Title;
        useTLS = setting.UseTLS;
    }

    T_ASC_Network* network = nullptr;
    OFCondition condition;
    {
        std::unique_lock<std::mutex> handoff = LockSocketHandoff();
        condition = ASC_initializeNetwork(NET_ACCEPTOR, setting.Port, requestTimeoutSeconds, &network);
    }
    // A port that is already in use, for example, ends up here, and ServeSettings goes on to the
    // next record.
    if (condition.bad()) {
        Log("cannot create network: " + DicomConditionDump(condition));
        return false;
    }
    // Every return after this point goes through here to free the network.
    const auto dropNetwork = [&network] {
        std::unique_lock<std::mutex> handoff = LockSocketHandoff();
        return ASC_dropNetwork(&network);
    };
    std::unique_ptr<DcmTransportLayer> layer;
    if (setting.UseTLS) {
        std::unique_ptr<DcmTLSTransportLayer> tlsLayer = MakeLowLatencyTLSTransportLayer(watch);
        if (!tlsLayer) {
            Log("unable to create TLS transport layer");
            dropNetwork();
            return false;
        }
        if (!SetupTLS(*tlsLayer, setting.PrivateKey, setting.Certificate)) {
            dropNetwork();
            return false;
        }
        layer = std::move(tlsLayer);
    } else {
        layer = MakeLowLatencyTransportLayer(watch);
    }
    // The 0 leaves ownership with `layer`, which must therefore outlive the network; it is
    // released only when this function returns, after dropNetwork.
    condition = ASC_setTransportLayer(network, layer.get(), 0);
    if (condition.bad()) {
        Log(DicomConditionDump(condition));
        dropNetwork();
        return false;
    }

    serving = true;
    const int listeningSocket = static_cast<int>(DUL_networkSocket(network->network));
    while (!stopFlag) {
        watch.ShutDownExpired(MonotonicMilliseconds());
        AcceptNext(listeningSocket, network, GetUseTLS());
    }
    serving = false;
    // Associations still read through the layer's connections; Stop has shut
    // them down, and the watch ends those whose peers are late.
    {
        // The network and the layer must stay until the last association has counted itself out,
        // since those threads still use both.
        std::unique_lock<std::mutex> lock(tasksMutex);
        while (!tasksEnded.wait_for(lock, std::chrono::seconds(AcceptPollSeconds),
                                    [this] { return runningAssociations == 0; })) {
            // Released while the watch works, so that an ending association can take tasksMutex to
            // count itself out.
            lock.unlock();
            watch.ShutDownExpired(MonotonicMilliseconds());
            lock.lock();
        }
    }

    condition = dropNetwork();
    if (condition.bad()) Log(DicomConditionDump(condition));
    // The accept loop ends only through stopFlag, so no further record is tried even when this
    // answers false.
    return condition.good();
}

void StoreSCP::AcceptNext(int listeningSocket, void* network, bool secure) {
    const int connection = AcceptWaitingConnection(listeningSocket, AcceptPollSeconds * 1000);
    if (connection == NoConnectionWaiting) return;
    if (connection == AcceptFailed) {
        Log("Accepting a connection failed");
        std::this_thread::sleep_for(FailurePause);
        return;
    }
    const String peer = PeerAddressText(connection);
    bool reject = false;
    {
        std::lock_guard<std::mutex> lock(tasksMutex);
        // Read once, so both comparisons use the same limit even if it is changed meanwhile.
        const int limit = maximumAssociations;
        // With a limit of 32, a connection that finds 0 to 31 running is served, one that finds 32
        // to 39 is rejected by a thread, and one that finds 40 is closed here.
        if (runningAssociations >= limit + RejectingAssociations) {
            Log("Connection from " + peer + " closed: " + String(runningAssociations) + " associations open");
            CloseSocket(connection);
            return;
        }
        reject = runningAssociations >= limit;
        // Counted before its thread starts, so Stop also waits for a thread that has not run yet.
        ++runningAssociations;
    }
    const int requestSeconds = requestTimeoutSeconds;
    // Watched before the thread starts, so the time a thread takes to begin counts too: 30 seconds
    // make a deadline 30000 ms from now.
    const ConnectionWatch::Serial watched =
        watch.Add(connection, peer, MonotonicMilliseconds() + requestSeconds * 1000.0,
                  "no association request within " + String(requestSeconds) + " seconds");
    try {
        RunAsyncService("StoreSCP::RunServer", [this, network, connection, watched, secure, reject] {
            ProcessAssociation(network, connection, watched, secure, reject);
        });
    } catch (const std::exception&) {
        Log("Connection from " + peer + " closed: no thread for its association");
        // Forgotten before it is closed: the system may give the same handle number to a new
        // connection, which the old entry must not touch.
        watch.Forget(watched);
        CloseSocket(connection);
        // Takes back the count made above; without it Stop would wait forever for a thread that
        // never started.
        AssociationEnded();
    }
}

// Wakes all waiters because both Stop and the closing loop of RunServer may be waiting for the
// count to reach zero.
void StoreSCP::AssociationEnded() {
    std::lock_guard<std::mutex> lock(tasksMutex);
    --runningAssociations;
    tasksEnded.notify_all();
}

void StoreSCP::Stop() {
    // Set before the connections are shut down, so that the accept loop finds it at its next round
    // and takes no more.
    stopFlag = true;
    watch.ShutDownAll();
    std::unique_lock<std::mutex> lock(tasksMutex);
    // Holds at once when nothing was started or all has ended, so the destructor can call Stop
    // again after the owner did.
    tasksEnded.wait(lock, [this] { return !serverTaskRunning && runningAssociations == 0; });
}

bool StoreSCP::IsServerTaskRunning() const {
    std::lock_guard<std::mutex> lock(tasksMutex);
    return serverTaskRunning;
}
bool StoreSCP::IsServing() const { return serving; }

int StoreSCP::OpenAssociations() const {
    std::lock_guard<std::mutex> lock(tasksMutex);
    return runningAssociations;
}

// The property getters answer copies made under the lock, since the server task assigns these
// members while other threads read them.
String StoreSCP::GetAlias() const {
    std::lock_guard<std::mutex> lock(propertiesMutex);
    return alias;
}
String StoreSCP::GetTitle() const {
    std::lock_guard<std::mutex> lock(propertiesMutex);
    return title;
}
std::int32_t StoreSCP::GetPort() const {
    std::lock_guard<std::mutex> lock(propertiesMutex);
    return port;
}
bool StoreSCP::GetUseTLS() const {
    std::lock_guard<std::mutex> lock(propertiesMutex);
    return useTLS;
}
String StoreSCP::GetOutputDirectory() const {
    std::lock_guard<std::mutex> lock(propertiesMutex);
    return outputDirectory;
}
String StoreSCP::GetFileExtension() const {
    std::lock_guard<std::mutex> lock(propertiesMutex);
    return fileExtension;
}
