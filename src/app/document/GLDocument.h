#pragma once
// The window's root control: every form is its child. It owns what several
// areas reach through it: the storage server, the patient trees of the
// browser's tabs (through their slots), the capture poll thread, the page
// buffer with its page-text thread and the document's modes; its
// constructor starts the loading of the reference data and decides the save
// folder.
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/text/String.h"
#include "gui/root/HeadControl.h"
#include "gui/root/PageTextOrigin.h"
#include "import/tree/DicomDirectory.h"

class PageMailbox;
class StoreSCP;

class GLDocument : public HeadControl {
public:
    // Main thread. Shows the wait cursor, asks for the VR fonts in VR mode,
    // posts the reference-data loaders to the background worker, fills the
    // three tree slots with new, empty trees, decides the save folder and
    // shows the arrow cursor.
    GLDocument();
    // Releases the disc tree and the storage server, ends the capture poll
    // thread (joined) and only then deletes the capture source, empties the
    // other tree slots.
    ~GLDocument() override;

    // Main thread, once: the standard forms, the capture probe, the capture
    // forms, then ShowAgreement.
    void Initialize() override;
    // Shows the agreement (made once, "EULAForm") with text resource 135
    // and CreateForms as its answer, then starts the storage server unless
    // "--disable-PACS" asked not to. Nothing without PrimaryDocument.
    void ShowAgreement();
    // The agreement's answer, main thread (a render task): 5 ends the
    // program's loop and makes nothing; otherwise the scene controller and
    // the tool forms of the start-up table (once), then the tools'
    // connections to the scene and OnFormsCreated.
    void CreateForms(int answer);
    // Called at the end of every CreateForms that went on.
    virtual void OnFormsCreated();
    // The GUI into its framebuffer (the render tasks first), composited
    // over the window's current draw buffer.
    void Draw() override;
    // Nothing: the root has no background of its own. The scene and the
    // window's clear colour show wherever no form lies, and a GUI with
    // nothing on it leaves its framebuffer clear, so the frame skips the
    // composite.
    void DrawBackground(const Color& color) override;

    // The answer to "Quit?": Yes ends the main loop after its current pass,
    // No only logs. Runs on the thread that pressed the button.
    void OnQuitAnswer(int answer);

    // Main thread. Deletes the active capture source, tries the card and
    // keeps it when its start succeeds ("Using RGB-Pro"; else "No Capture
    // Devices found"), then starts the poll thread, which ends at once
    // without a source.
    void ProbeCaptureDevices();
    // The poll thread's body: polls the active source every 10 ms until
    // there is none or the document stops it. Returns 0.
    int CapturePollThreadMain();
    // Whether the poll thread is still polling.
    bool IsCapturePolling() const { return capturePolling_; }

    // Copies of the trees of the browser's tabs: disc folders, the local
    // archive, received files. Each copy stays whole while the tab's tree is
    // replaced; empty before a document filled the slots and after it went.
    DicomDirectory::Pointer FolderPatients() const;
    DicomDirectory::Pointer ArchivePatients() const;
    DicomDirectory::Pointer ReceivedPatients() const;

    // The files of one drop on the window, full paths; emitted on the
    // OpenGL worker, so the slots run there.
    boost::signals2::signal<void(const std::vector<String>&)> FilesDropped;

    // The text drawn next to the cursor; the frame refreshes and reads it on
    // the main thread.
    String HoverLabel;

    // The modes. The mouse input thread writes them, the frame reads them.
    // The capture card's picture is drawn over the scene (outside a remote
    // session); the capture source reads it too.
    std::atomic<bool> ShowCaptureOverlay{false};
    // The per-frame update leaves the key form's visibility alone.
    std::atomic<bool> CaptureMode{false};
    // The scene takes part in the GUI: mouse forwarding, drawing, hover label.
    std::atomic<bool> SceneInput{false};

    // The tumour mode's choices.
    std::atomic<std::int32_t> BodyAreaNumber{0};
    std::atomic<std::int32_t> GlobalRiskUID{0};
    // CenterOnTarget centres the view on it when it is above 0.
    std::atomic<std::int32_t> TumorModeTargetUID{-1};
    std::atomic<std::int32_t> TumorModeDataOrientation{-1};
    // 0 male, any other value female.
    std::atomic<std::int32_t> TumorModeTargetSex{-1};

    // The DICOM storage server; made with the document, started when the
    // agreement is shown.
    std::shared_ptr<StoreSCP> StoreServer;

    // The page-text thread runs while it is set; StopPageThread clears it.
    std::atomic<bool> PageThreadRunning{true};
    // Where the relay-server clients leave the page replies that
    // SetSelectedElement asks for; the page-text thread takes them.
    const std::shared_ptr<PageMailbox> PageBuffer;
    // A new selection's element uid, emitted on the thread that selected
    // it (mostly the mouse input thread).
    boost::signals2::signal<void(std::int32_t)> ElementSelected;
    // A page text ready to be shown, with where it came from. The page-text
    // thread emits the relay servers' pages on itself; the slots post their
    // layout as render tasks and draw nothing here.
    boost::signals2::signal<void(const String&, PageTextOrigin)> PageTextReady;

    // Selects a structure, on any thread. The uid selected last again only
    // shows the hypertext form in front. A new uid is kept, its page asked
    // of the relay servers into PageBuffer when there is an interface, and
    // announced through ElementSelected in any case.
    void SetSelectedElement(std::int32_t uid);
    // The page-text thread's body: a pass every 50 ms while PageThreadRunning
    // is set; StopPageThread wakes it at once.
    void PageTextLoop();
    // One look at the buffer: a waiting text is taken (the buffer emptied in
    // the same step), its markup converted (every three tabs to one, "<br>"
    // and "<BR>" to line feeds) and emitted with the server origin on the
    // calling thread. Returns whether a text was emitted.
    bool PageTextPass();
    // Clears PageThreadRunning, wakes the page-text thread and waits for it
    // to end. The destructor does it; tests that drive the passes themselves
    // do it first.
    void StopPageThread();

    // Draw shows the VR mirror view instead of the GUI.
    std::atomic<bool> VRMirror{false};

    // The capture poll thread of the last probe; not running without one.
    std::thread CapturePollThread;

    // The storage server's received-file slot: files the file at `path` into
    // a copy of the document's received tree. A file that does not load, or
    // has no SOP Instance UID, is left alone. Runs on the thread of the
    // association that delivered the file, several at once; the tree locks
    // itself.
    static void OnFileReceived(std::shared_ptr<StoreSCP> server, String path);

    // Ends the poll thread and waits for it; the poll thread may not be
    // running when the capture source goes. The destructor does it, and so
    // does the shutdown, which ends the process with the document alive.
    void StopCapturePolling();

private:
    std::thread pageThread_;
    std::mutex pageThreadLock_;
    std::condition_variable pageThreadWake_;

    std::mutex capturePollLock_;
    std::condition_variable capturePollWake_;
    bool capturePollStop_ = false;
    std::atomic<bool> capturePolling_{false};
};

// The document, set once by start-up before the first frame and never
// cleared. Read without a lock on the main thread; other threads use
// GetDocument.
extern std::shared_ptr<GLDocument> PrimaryDocument;

// A copy of the document taken under DocumentLock; empty before start-up
// made it. Any thread.
std::shared_ptr<GLDocument> GetDocument();

// The uid last passed to SetSelectedElement that differed from the one
// before; 0 at first. Any thread.
extern std::atomic<std::int32_t> SelectedElementUID;
