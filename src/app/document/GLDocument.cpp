/*
 * Builds and tears down the document with its threads, and polls the capture device. The
 * constructor fills the patient tree slots, posts the reference data tasks and starts the game pad
 * and the page-text thread; the destructor ends the threads before the things they use go. A
 * capture probe replaces the device and starts a thread that polls it until the slot is empty or
 * the stop flag is set.
 */
#include "app/document/GLDocument.h"

#include <chrono>

#include "app/document/ReferenceDataTasks.h"
#include "app/document/SaveFolder.h"
#include "app/state/AppState.h"
#include "capture/input/CaptureBase.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/ThreadStart.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/FontLibrary.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/root/SaveDirectory.h"
#include "import/server/ReceivedFileFiling.h"
#include "import/server/StoreSCP.h"
#include "import/tree/PatientTrees.h"
#include "platform/input/Cursors.h"
#include "server/queue/PageMailbox.h"
#include "vr/runtime/VRWrapper.h"

std::shared_ptr<GLDocument> PrimaryDocument;

// The cast gives null both when there is no document and when the root is of another class, so one
// test covers both.
std::shared_ptr<GLDocument> GetDocument() { return std::dynamic_pointer_cast<GLDocument>(GetLockedDocument()); }

namespace {

constexpr auto kCapturePollInterval = std::chrono::milliseconds(10);

}  // namespace

GLDocument::GLDocument()
    : StoreServer(std::make_shared<StoreSCP>()), PageBuffer(std::make_shared<PageMailbox>()) {
    FolderPatientsSlot.Set(std::make_shared<DicomDirectory>());
    ArchivePatientsSlot.Set(std::make_shared<DicomDirectory>());
    ReceivedPatientsSlot.Set(std::make_shared<DicomDirectory>());

    platform::SetMouseCursor(platform::kWaitCursor);
    // The VR interface draws with these two; asking now keeps them cached.
    if (GetVRWrapper()) {
        static_cast<void>(FontLibrary::Instance()->GetFont("Verdana", 32, 4));
        static_cast<void>(FontLibrary::Instance()->GetFont("Arial", 64, 6));
    }
    PostReferenceDataTasks();
    StartGamePad();

    SetSaveDirectory(DecideSaveFolder());
    Log("Using Default Save File Directory: '" + GetSaveDirectory() + "'");
    ConnectElementHandlers();
    // Joined by the destructor: a thread left running would read a freed
    // document.
    pageThread_ = StartThread([this] { PageTextLoop(); });
    platform::SetMouseCursor(platform::kArrowCursor);
}

GLDocument::~GLDocument() {
    // The pad's handlers use the document: its thread ends first.
    GamePad.reset();
    FolderPatientsSlot.Set(nullptr);
    StoreServer.reset();
    // Joins the poll thread before the slot lets go of the device, so that thread is not inside
    // Poll at that moment.
    StopCapturePolling();
    ActiveCaptureDevice.Set(nullptr);
    // Must come before the members are destroyed: the thread uses them, and destroying a
    // std::thread that is still joinable terminates the program.
    StopPageThread();
    ReceivedPatientsSlot.Set(nullptr);
    ArchivePatientsSlot.Set(nullptr);
}

void GLDocument::OnQuitAnswer(int answer) {
    if (answer == MessageBoxForm::AnswerYes) {
        Log("User Selected To Quit");
        AppRunning = false;
    } else if (answer == MessageBoxForm::AnswerNo) {
        Log("User Canceled Quitting");
    }
}

void GLDocument::DrawBackground(const Color& /*color*/) {}

DicomDirectory::Pointer GLDocument::FolderPatients() const { return FolderPatientsSlot.Get(); }
DicomDirectory::Pointer GLDocument::ArchivePatients() const { return ArchivePatientsSlot.Get(); }
DicomDirectory::Pointer GLDocument::ReceivedPatients() const { return ReceivedPatientsSlot.Get(); }

void GLDocument::OnFileReceived(std::shared_ptr<StoreSCP> /*server*/, String path) {
    // An association thread: the document comes through its lock, and the
    // file goes into the tree copied here even when the tab replaces it.
    const std::shared_ptr<GLDocument> document = GetDocument();
    if (!document) return;
    if (const DicomDirectory::Pointer received = document->ReceivedPatients()) FileReceivedFile(*received, path);
}

void GLDocument::ProbeCaptureDevices() {
    // An earlier probe's thread has to be joined first, because assigning to a joinable
    // std::thread terminates the program.
    StopCapturePolling();
    ActiveCaptureDevice.Set(nullptr);
    Log("Testing CaptureRGB");
    if (const std::shared_ptr<CaptureBase> device = MakeCaptureDevice(); device && device->StartCapture()) {
        ActiveCaptureDevice.Set(device);
        Log("Using RGB-Pro");
    }
    if (!ActiveCaptureDevice.Get()) Log("No Capture Devices found");

    {
        // The stop above left the flag set; unless it is cleared, the new thread would leave at
        // its first wait.
        std::lock_guard hold(capturePollLock_);
        capturePollStop_ = false;
    }
    // Set before the thread starts: a thread that finds no device ends at once and clears the
    // flag, and setting it afterwards could leave it true for good.
    capturePolling_ = true;
    CapturePollThread = StartThread([this] {
        // An exception that left the thread function would terminate the program. The catch also
        // clears the flag, since the normal end of the loop was not reached.
        try {
            static_cast<void>(CapturePollThreadMain());
        } catch (...) {
            capturePolling_ = false;
            Log("Crashed: GLDocument::CapturePollThreadMain");
        }
    });
}

int GLDocument::CapturePollThreadMain() {
    while (ActiveCaptureDevice.Get()) {
        {
            std::unique_lock hold(capturePollLock_);
            // Both the pause between polls and the stop signal. The predicate is tested before
            // waiting, so a stop set earlier is not missed.
            if (capturePollWake_.wait_for(hold, kCapturePollInterval, [this] { return capturePollStop_; })) break;
        }
        // The slot may have been emptied during the wait, so it is read again; the copy keeps the
        // device alive through Poll.
        const std::shared_ptr<CaptureBase> device = ActiveCaptureDevice.Get();
        if (!device) break;
        device->Poll();
    }
    capturePolling_ = false;
    return 0;
}

void GLDocument::StopCapturePolling() {
    {
        std::lock_guard hold(capturePollLock_);
        capturePollStop_ = true;
    }
    capturePollWake_.notify_all();
    // Not joinable when no probe has run or an earlier stop has joined it, so a repeated call has
    // nothing to wait for.
    if (CapturePollThread.joinable()) CapturePollThread.join();
}
