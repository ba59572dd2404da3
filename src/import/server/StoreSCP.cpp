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
#include "foundation/threads/WorkerThreads.h"
#include "import/server/DicomConditionText.h"
#include "import/server/LowLatencyTransport.h"
#include "import/server/SCPSettings.h"
#include "platform/system/InstanceLock.h"
#include "platform/system/SocketOptions.h"

namespace {

constexpr std::size_t MaximumRecords = 64;
constexpr long MaximumReceivePDU = ASC_MAXIMUMPDUSIZE;
constexpr int DropTimeoutSeconds = 180;
// How often the accept loop looks at the stop flag while nobody connects.
constexpr int AcceptPollSeconds = 1;
// Consecutive failed receptions before the loop pauses (a full descriptor
// table fails every accept at once).
constexpr int FailuresBeforePause = 8;
constexpr auto FailurePause = std::chrono::milliseconds(200);

String InstanceName(const SCPSetting& setting) {
    return "Global\\" + setting.Alias + "_" + String(static_cast<int>(setting.Port)) + "_" + setting.Title;
}

bool IsInstanceInUse(const String& name) {
    if (TakeInstanceLock(name)) return false;
    Log("Already Found Instance of: " + name);
    return true;
}

// The TLS set-up of the acceptor; false when the server's identity cannot
// be loaded, so the record is passed over.
bool SetupTLS(DcmTLSTransportLayer& layer, const String& privateKey, const String& certificate) {
    const String certificates = WorkingDirectory + "\\certs";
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
    if (!layer.checkPrivateKeyMatchesCertificate()) {
        Log("private key '" + privateKey + "' and certificate '" + certificate + "' do not match");
        return false;
    }
    if (layer.setTLSProfile(TSP_Profile_BCP195).bad() || layer.activateCipherSuites().bad()) {
        Log("unable to set selected cipher suites");
        return false;
    }
    layer.setCertificateVerification(DCV_checkCertificate);
    return true;
}

void DropAndFree(T_ASC_Association*& association, bool& freed) {
    OFCondition condition = ASC_dropSCPAssociation(association, DropTimeoutSeconds);
    if (condition.bad()) Log(DicomConditionDump(condition));
    condition = ASC_destroyAssociation(&association);
    freed = condition.good();
    if (condition.bad()) Log(DicomConditionDump(condition));
}

}  // namespace

StoreSCP::StoreSCP() = default;

StoreSCP::~StoreSCP() {
    Stop();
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
    dcmDisableGethostbyaddr.set(OFTrue);
    IgnoreBrokenPipeSignal();
    {
        std::lock_guard<std::mutex> lock(tasksMutex);
        serverTaskRunning = true;
    }
    RunAsync("StoreSCP::StartServer", [this] { ServeSettings(); });
}

void StoreSCP::ServeSettings() {
    for (std::size_t index = 0; index < MaximumRecords && !stopFlag; ++index) {
        bool served = false;
        try {
            served = RunServer(index);
        } catch (const std::exception&) {
            Log("StartSCP Server Crashed");
        }
        if (served) break;
    }
    std::lock_guard<std::mutex> lock(tasksMutex);
    serverTaskRunning = false;
    tasksEnded.notify_all();
}

bool StoreSCP::RunServer(std::size_t index) {
    if (index >= SCPSettings().size()) return false;
    const SCPSetting setting = SCPSettings()[index];
    const String name = InstanceName(setting);
    Log("Testing SCP Instance: " + name);
    if (IsInstanceInUse(name)) return false;
    Log("Using Instance: " + name);

    const String folder = WorkingDirectory + "\\Scratch\\" + String(static_cast<int>(index)) + "\\";
    // Files an earlier run left; a folder that cannot be emptied is still used.
    static_cast<void>(DeleteFolder(folder.c_str()));
    std::error_code error;
    std::filesystem::create_directories(ToNativePath(folder), error);
    {
        std::lock_guard<std::mutex> lock(propertiesMutex);
        outputDirectory = folder;
        alias = setting.Alias;
        port = setting.Port;
        title = setting.Title;
        useTLS = setting.UseTLS;
    }

    T_ASC_Network* network = nullptr;
    OFCondition condition = ASC_initializeNetwork(NET_ACCEPTOR, setting.Port, requestTimeoutSeconds, &network);
    if (condition.bad()) {
        Log("cannot create network: " + DicomConditionDump(condition));
        return false;
    }
    std::unique_ptr<DcmTransportLayer> layer;
    if (setting.UseTLS) {
        std::unique_ptr<DcmTLSTransportLayer> tlsLayer = MakeLowLatencyTLSTransportLayer();
        if (!tlsLayer) {
            Log("unable to create TLS transport layer");
            ASC_dropNetwork(&network);
            return false;
        }
        if (!SetupTLS(*tlsLayer, setting.PrivateKey, setting.Certificate)) {
            ASC_dropNetwork(&network);
            return false;
        }
        layer = std::move(tlsLayer);
    } else {
        layer = MakeLowLatencyTransportLayer();
    }
    condition = ASC_setTransportLayer(network, layer.get(), 0);
    if (condition.bad()) {
        Log(DicomConditionDump(condition));
        ASC_dropNetwork(&network);
        return false;
    }

    serving = true;
    int failuresInARow = 0;
    while (!stopFlag) {
        T_ASC_Association* association = nullptr;
        condition = ASC_receiveAssociation(network, &association, MaximumReceivePDU, nullptr, nullptr,
                                           setting.UseTLS ? OFTrue : OFFalse, DUL_NOBLOCK, AcceptPollSeconds);
        if (condition.good()) {
            failuresInARow = 0;
            {
                std::lock_guard<std::mutex> lock(tasksMutex);
                ++runningAssociations;
            }
            try {
                RunAsync("StoreSCP::RunServer", [this, association] { ProcessAssociation(association); });
            } catch (const std::exception&) {
                bool freed = false;
                DropAndFree(association, freed);
                AssociationEnded();
            }
            continue;
        }
        bool freed = true;
        if (condition != DUL_NOASSOCIATIONREQUEST) {
            Log("Receiving Association failed: " + DicomConditionDump(condition));
            if (++failuresInARow >= FailuresBeforePause) std::this_thread::sleep_for(FailurePause);
        }
        if (association) DropAndFree(association, freed);
        if (!freed) break;
    }
    serving = false;
    // Associations still read through the layer's connections.
    {
        std::unique_lock<std::mutex> lock(tasksMutex);
        tasksEnded.wait(lock, [this] { return runningAssociations == 0; });
    }

    condition = ASC_dropNetwork(&network);
    if (condition.bad()) Log(DicomConditionDump(condition));
    return condition.good();
}

void StoreSCP::AssociationEnded() {
    std::lock_guard<std::mutex> lock(tasksMutex);
    --runningAssociations;
    tasksEnded.notify_all();
}

void StoreSCP::Stop() {
    stopFlag = true;
    std::unique_lock<std::mutex> lock(tasksMutex);
    tasksEnded.wait(lock, [this] { return !serverTaskRunning && runningAssociations == 0; });
}

bool StoreSCP::IsServerTaskRunning() const {
    std::lock_guard<std::mutex> lock(tasksMutex);
    return serverTaskRunning;
}
bool StoreSCP::IsServing() const { return serving; }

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
