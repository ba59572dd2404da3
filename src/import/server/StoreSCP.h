#pragma once
// The DICOM storage server: answers C-ECHO, receives C-STORE objects into the
// scratch folder of the identity it serves and announces every written file.
// DCMTK's types stay in the .cpp files.
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/text/String.h"
#include "import/server/ConnectionWatch.h"

class StoreSCP : public std::enable_shared_from_this<StoreSCP> {
public:
    using Pointer = std::shared_ptr<StoreSCP>;

    StoreSCP();
    // Stops the server, then removes the scratch folder (never the initial ".").
    // A store in flight holds a reference until its response is sent, so an
    // owner that may still receive calls Stop before dropping the last one.
    ~StoreSCP();
    StoreSCP(const StoreSCP&) = delete;
    StoreSCP& operator=(const StoreSCP&) = delete;

    static void LoadSettings(const String& path);
    static void SaveSettings(const String& path);
    static void ResetSettings();

    // Starts the task that serves the first free record of the settings
    // list; returns at once.
    void StartServer();
    // Ends the accept loop, shuts every open connection down and waits until
    // the loop and every association ended; returns within seconds whatever
    // the peers do.
    void Stop();
    // True from StartServer until the task served a record to its end or
    // gave up on every record.
    bool IsServerTaskRunning() const;
    // True while a record is being served and its network listens.
    bool IsServing() const;

    String GetAlias() const;
    String GetTitle() const;
    std::int32_t GetPort() const;
    bool GetUseTLS() const;
    String GetOutputDirectory() const;
    String GetFileExtension() const;

    // How long a new connection may take to send its association request,
    // and a peer to close its connection once the association has ended.
    void SetRequestTimeoutSeconds(int seconds) { requestTimeoutSeconds = seconds; }
    // How long an association may wait for its peer's next command, or for
    // the next 16 KiB of a data set, before it is aborted.
    void SetIdleTimeoutSeconds(int seconds) { idleTimeoutSeconds = seconds; }
    // Associations served at once; a few more are answered with a rejection
    // and any beyond those are closed at once, each with a log line.
    void SetMaximumAssociations(int count) { maximumAssociations = count; }
    // Association threads running now, serving or rejecting.
    int OpenAssociations() const;

    // Emitted on the association's thread for every file written, before the
    // C-STORE response is sent.
    boost::signals2::signal<void(Pointer, String)> FileReceived;

private:
    void ServeSettings();
    bool RunServer(std::size_t index);
    // Accepts the next connection, if one comes within a second, and hands
    // it to a thread of its own.
    void AcceptNext(int listeningSocket, void* network, bool secure);
    // The body of an association's thread: builds the association from the
    // accepted socket (`watched` in the connection watch), then serves it
    // or, when `reject`, rejects it.
    void ProcessAssociation(void* network, int socketHandle, ConnectionWatch::Serial watched, bool secure,
                            bool reject);
    void AssociationEnded();
    friend struct StoreSCPHandlers;

    std::atomic<bool> stopFlag{false};
    std::atomic<bool> serving{false};
    std::atomic<int> requestTimeoutSeconds{30};
    std::atomic<int> idleTimeoutSeconds{60};
    std::atomic<int> maximumAssociations{32};
    ConnectionWatch watch;

    mutable std::mutex propertiesMutex;
    String alias;
    String title;
    std::int32_t port = 0;
    String fileExtension = ".dcm";
    String outputDirectory = ".";
    bool useTLS = false;
    String privateKey;
    String certificate;

    mutable std::mutex tasksMutex;
    std::condition_variable tasksEnded;
    bool serverTaskRunning = false;
    int runningAssociations = 0;
};
