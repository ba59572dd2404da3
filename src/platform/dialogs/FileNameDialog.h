#pragma once
// What the open-file and save-file dialogs share: their fields and their
// dialog step. They differ only in the kind of dialog and in the capacity of
// the file-name buffer.
//
// The buffer is cleared once, at construction: each run proposes the
// previous choice as the file name. The lock is held for the whole run,
// callback included, so a setter called meanwhile from another thread waits
// until the dialog has closed; it is re-entrant, so the callback may call
// the setters itself. The open and has-result flags are read without it.
//
// Start runs the dialog step as a task of the OpenGL worker, so neither the
// main thread nor the mouse input thread ever blocks on a dialog.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/text/String.h"
#include "platform/dialogs/FileDialogs.h"

namespace platform {
class GLWindow;
}

class FileNameDialog : public std::enable_shared_from_this<FileNameDialog> {
public:
    using Callback = std::function<void(String)>;

    virtual ~FileNameDialog();
    FileNameDialog(const FileNameDialog&) = delete;
    FileNameDialog& operator=(const FileNameDialog&) = delete;

    // Each waits for a running dialog to close.
    void SetTitle(String title);
    // Pairs of display text and pattern, each ended by a NUL.
    void SetFilter(String filter);
    void SetFolder(String folder);
    void SetCallback(Callback callback);

    // The dialog step, on the calling thread: shows the dialog with the
    // owner on top of which it opens (none allowed) and blocks until it
    // closes. A chosen path becomes the chosen path and goes to the callback,
    // on this thread; a cancelled or failed dialog calls nothing and keeps
    // the chosen path. Returns 0.
    int Run(const platform::GLWindow* owner);

    // Posts Run as the OpenGL worker's task "SaveFileDialog::Start" or
    // "OpenFileDialog::Start" and returns at once; any thread may call it.
    // The task shares the ownership of the dialog, so an owner that replaces
    // or drops its dialog while the task is queued or open does not free it
    // under the task. The dialog must be owned by a shared pointer (made with
    // make-shared); otherwise std::bad_weak_ptr is thrown and nothing posted.
    // The owner window must outlive the task.
    void Start(const platform::GLWindow* owner);
    // The name of the task Start posts.
    String TaskName() const;

    // True while Run shows the dialog or runs the callback.
    bool IsOpen() const { return open_.load(); }
    // Whether the last run ended with a choice.
    bool HasResult() const { return hasResult_.load(); }
    // The last path chosen; empty before the first choice.
    String GetChosenPath() const;
    // Characters the buffer holds, without its terminating NUL.
    std::size_t GetCapacity() const { return fileName_.size() - 1; }

protected:
    FileNameDialog(platform::FileDialogKind kind, std::size_t capacity, Callback callback);

private:
    // Replaces a text field under the lock.
    void Assign(String& field, String value);
    // The buffer's text up to its first NUL.
    String ProposedName() const;

    const platform::FileDialogKind kind_;
    mutable std::recursive_mutex lock_;
    std::vector<char> fileName_;
    String title_;
    String filter_ = "All Files (*.*)";
    String folder_ = "c:\\";
    String chosenPath_;
    Callback callback_;
    std::atomic<bool> open_{false};
    std::atomic<bool> hasResult_{false};
};
