/*
 * Shows a file dialog, keeps the choice and hands it to a callback. Start queues a task that calls
 * Run; Run copies the fields into a request, blocks in ShowFileDialog and, on a choice, updates
 * the buffer, the chosen path and the result flag before the callback.
 */
#include "platform/dialogs/FileNameDialog.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/threads/TaskQueue.h"
#include "platform/dialogs/OpenFlag.h"
#include "platform/window/GLWindow.h"

// The extra character keeps a NUL behind a path of full length: a capacity of 2600 allocates 2601,
// and GetCapacity gives 2600 again.
FileNameDialog::FileNameDialog(platform::FileDialogKind kind, std::size_t capacity,
                               Callback callback)
    : kind_(kind), fileName_(capacity + 1, '\0'), callback_(std::move(callback)) {}

FileNameDialog::~FileNameDialog() = default;

void FileNameDialog::Assign(String& field, String value) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    field = std::move(value);
}

void FileNameDialog::SetTitle(String title) { Assign(title_, std::move(title)); }

void FileNameDialog::SetFilter(String filter) { Assign(filter_, std::move(filter)); }

void FileNameDialog::SetFolder(String folder) { Assign(folder_, std::move(folder)); }

void FileNameDialog::SetCallback(Callback callback) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    callback_ = std::move(callback);
}

// Waits, as the setters do, while another thread is in Run.
String FileNameDialog::GetChosenPath() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return chosenPath_;
}

// Takes no lock itself: Run calls it with the lock held.
String FileNameDialog::ProposedName() const {
    return String(std::strlen(fileName_.data()), fileName_.data());
}

int FileNameDialog::Run(const platform::GLWindow* owner) {
    // The flags change before the lock is taken: a form polling them must
    // see the dialog as open while it waits for a setter to finish.
    OpenFlag open(open_);
    hasResult_ = false;
    std::lock_guard<std::recursive_mutex> hold(lock_);

    platform::FileDialogRequest request;
    request.kind = kind_;
    request.title = title_;
    request.filter = filter_;
    request.folder = folder_;
    request.proposedName = ProposedName();
    request.owner = owner ? owner->NativeId() : 0;
    const std::optional<std::string> chosen = platform::ShowFileDialog(request);
    // A path the buffer cannot hold fails the dialog, as a name too long
    // for the buffer does on any system.
    if (!chosen || chosen->size() > GetCapacity()) return 0;

    // Clearing first removes the tail of a longer earlier path: "/a/b" written over "/a/long"
    // would otherwise read back as "/a/bong".
    std::fill(fileName_.begin(), fileName_.end(), '\0');
    std::copy(chosen->begin(), chosen->end(), fileName_.begin());
    chosenPath_ = ProposedName();
    // Set before the call, so a callback that asks HasResult already sees this choice.
    hasResult_ = true;
    if (callback_) callback_(chosenPath_);
    return 0;
}

String FileNameDialog::TaskName() const {
    return kind_ == platform::FileDialogKind::Save ? "SaveFileDialog::Start" : "OpenFileDialog::Start";
}

void FileNameDialog::Start(const platform::GLWindow* owner) {
    std::shared_ptr<FileNameDialog> self = shared_from_this();
    PostGLTask(TaskName(), [self = std::move(self), owner] { self->Run(owner); });
}
