#pragma once
// The folder dialog. It runs on a thread of its own, which holds the dialog
// by shared pointer until the dialog has closed: create it with make-shared.
// The callback runs on that thread, never on the main thread.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "foundation/text/String.h"

class OpenFolderDialog : public std::enable_shared_from_this<OpenFolderDialog> {
public:
    using Callback = std::function<void(String)>;

    explicit OpenFolderDialog(Callback callback);

    // Runs Run on a new thread under the task name "OpenFolderDialog::Start"
    // and returns at once.
    void Start();
    // The folder step: shows the dialog, with no owner and no title, and
    // blocks until it closes. A chosen folder becomes the chosen path and
    // goes to the callback; a cancelled dialog calls nothing. Returns 0.
    int Run();

    bool IsOpen() const { return open_.load(); }
    String GetChosenPath() const;

private:
    const Callback callback_;
    std::atomic<bool> open_{false};
    mutable std::mutex lock_;  // guards chosenPath_
    String chosenPath_;
};
