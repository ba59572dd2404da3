#include "app/shell/Shutdown.h"

#include "app/document/GLDocument.h"
#include "capture/recorder/Recorder.h"
#include "foundation/files/FileSystem.h"
#include "foundation/logging/Log.h"
#include "gl/window/MainWindow.h"
#include "import/server/StoreSCP.h"
#include "server/connection/ServerInterface.h"
#include "volume/data/DeferredCacheWrite.h"
#include "vr/runtime/VRWrapper.h"

namespace {

// The folder is "." until the server received something: that is no folder
// of its own to remove.
void RemoveReceivedFiles() {
    const std::shared_ptr<GLDocument> document = PrimaryDocument;
    const String folder = document && document->StoreServer ? document->StoreServer->GetOutputDirectory() : String(".");
    if (folder.size() > 1) {
        // DeleteFolder logs what it removes and refuses while a debugger is attached.
        static_cast<void>(DeleteFolder(folder.c_str()));
    } else {
        Log("Skipping removal of " + folder);
    }
}

}  // namespace

void ShutDown() {
    LogEnd("MAIN LOOP");
    // The process ends with the document alive: its poll thread is joined
    // here, so no thread of ours runs on while the process tears down.
    if (const std::shared_ptr<GLDocument> document = PrimaryDocument) document->StopCapturePolling();
    GetRecorder().FinishRecording();
    if (const std::shared_ptr<VRWrapperBase> wrapper = GetVRWrapper()) {
        wrapper->Shutdown();
        ReleaseVRWrapper();
    }
    RemoveReceivedFiles();
    // A start quit at once still leaves the cache its next start reads.
    WaitForVolumeCacheWrites();
    DestroyGLContext();
    DeleteServerInterface();
    GL::DestroyGLWindow();
    Log("Goodbye. LogOffQuit=0");
}
