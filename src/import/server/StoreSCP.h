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
    // Ends the accept loop and waits until it and every association ended.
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

    // How long the accepting thread waits for a new connection's association
    // request before it drops the connection.
    void SetRequestTimeoutSeconds(int seconds) { requestTimeoutSeconds = seconds; }

    // Emitted on the association's thread for every file written, before the
    // C-STORE response is sent.
    boost::signals2::signal<void(Pointer, String)> FileReceived;

private:
    void ServeSettings();
    bool RunServer(std::size_t index);
    void ProcessAssociation(void* association);
    void AssociationEnded();
    friend struct StoreSCPHandlers;

    std::atomic<bool> stopFlag{false};
    std::atomic<bool> serving{false};
    std::atomic<int> requestTimeoutSeconds{30};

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
