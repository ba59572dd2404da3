#pragma once
// The window's root control: every form is its child. For now it is the GUI
// root with the storage-server object the shutdown cleans up after; the tool
// forms, the scene and its modes join it as they are written.
#include <boost/signals2/signal.hpp>

#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "gui/root/HeadControl.h"
#include "import/tree/DicomDirectory.h"

class StoreSCP;

class GLDocument : public HeadControl {
public:
    GLDocument();

    // Makes the standard forms.
    void Initialize() override;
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

    // The files of one drop on the window, full paths; emitted on the
    // OpenGL worker, so the slots run there.
    boost::signals2::signal<void(const std::vector<String>&)> FilesDropped;

    // The DICOM storage server; made with the document, never replaced.
    std::shared_ptr<StoreSCP> StoreServer;

    // The patients the storage server received (the browser's "PACS" tab);
    // never replaced.
    DicomDirectory::Pointer ReceivedPatients = std::make_shared<DicomDirectory>();

    // The storage server's received-file slot: files the file at `path` into
    // the document's ReceivedPatients. A file that does not load, or has no
    // SOP Instance UID, is left alone. Runs on the thread of the association
    // that delivered the file, several at once; the directory locks itself.
    static void OnFileReceived(std::shared_ptr<StoreSCP> server, String path);
};

// The document, set once by start-up before the first frame and never
// cleared. Read without a lock on the main thread; other threads use
// GetDocument.
extern std::shared_ptr<GLDocument> PrimaryDocument;

// A copy of the document taken under DocumentLock; empty before start-up
// made it. Any thread.
std::shared_ptr<GLDocument> GetDocument();
