/*
 * Runs the checks before a file form's dialog starts, then starts it, disables the opening buttons
 * and hides the form.
 */
#include "gui/files/FileFormDialog.h"

#include <utility>

#include "gl/window/MainWindow.h"
#include "gl/window/RemoteSession.h"

namespace filesform {

// Copies the dialog's state once, so it has to be called again after the dialog closes to enable
// the buttons. No opener may be empty.
void DisableWhileDialogRuns(const FileNameDialog& dialog, const std::vector<std::shared_ptr<PictureButton>>& openers) {
    const bool running = dialog.IsOpen();
    for (const std::shared_ptr<PictureButton>& opener : openers) opener->disabled = running;
}

void StartFileDialog(Form& form, FileNameDialog& dialog, const std::vector<FileType*>& types,
                     const NothingTicked& nothingTicked, FileNameDialog::Callback answer,
                     const std::vector<std::shared_ptr<PictureButton>>& openers) {
    if (!AnyChecked(types)) {
        ShowFileMessage(nothingTicked.caption, nothingTicked.text);
        return;
    }
    // Tested before the callback is replaced, so a running dialog keeps its own.
    if (dialog.IsOpen()) return;
    if (answer) dialog.SetCallback(std::move(answer));
    dialog.Start(IsRemoteSession() ? GL::Window : nullptr);
    // Follows Start so that IsOpen can already report the new dialog.
    DisableWhileDialogRuns(dialog, openers);
    form.Hide();
}

}  // namespace filesform
