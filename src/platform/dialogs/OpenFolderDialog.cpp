/*
 * Asks for a folder away from the caller's thread: Start hands Run to RunAsync, and Run shows the
 * dialog, stores the path and then calls the callback.
 */
#include "platform/dialogs/OpenFolderDialog.h"

#include <utility>

#include "foundation/threads/WorkerThreads.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/dialogs/OpenFlag.h"

OpenFolderDialog::OpenFolderDialog(Callback callback) : callback_(std::move(callback)) {}

void OpenFolderDialog::Start() {
    RunAsync("OpenFolderDialog::Start", [self = shared_from_this()] { self->Run(); });
}

int OpenFolderDialog::Run() {
    OpenFlag open(open_);
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::Folder;
    std::optional<std::string> chosen = platform::ShowFileDialog(request);
    if (chosen) {
        String path(std::move(*chosen));
        {
            std::lock_guard<std::mutex> hold(lock_);
            chosenPath_ = path;
        }
        // Called after the lock is released: this mutex is not re-entrant, so a callback using
        // GetChosenPath would otherwise block itself.
        if (callback_) callback_(std::move(path));
    }
    return 0;
}

String OpenFolderDialog::GetChosenPath() const {
    std::lock_guard<std::mutex> hold(lock_);
    return chosenPath_;
}
