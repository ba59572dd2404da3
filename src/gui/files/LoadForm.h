#pragma once
// The shared form through which a tool form loads a piece of work made of
// several files under one base name. Tool forms register their kinds of file
// once (AddLoadType); the user ticks the kinds wanted and presses Append or
// Replace; the form hides and opens the open dialog on the OpenGL worker.
// The chosen file must end with the extension of a ticked kind: without it
// the base name, every ticked kind's append or replace loader is called with
// base name + its extension, and one message tells which files were loaded.
//
// Threads: as SaveForm's: registration before use, buttons on the mouse
// input thread, the answer, the loaders and the message on the OpenGL worker
// with the dialog's lock held, OnUpdate on the main thread.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/files/FileTypes.h"
#include "gui/frames/Form.h"
#include "gui/groups/ControlGroup.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "platform/dialogs/OpenFileDialog.h"

class LoadForm : public Form {
public:
    // Reads one file; true when it was loaded.
    using Loader = std::function<bool(String path)>;

    struct LoadType : FileType {
        Loader appendLoader;
        Loader replaceLoader;
    };

    explicit LoadForm(String name);
    // Waits for a dialog still open and keeps a queued one from calling
    // back into the form.
    ~LoadForm() override;

    // Keeps Append and Replace disabled while the dialog runs.
    void OnUpdate() override;

    // Registers a kind, ticked, adds its row and centres the form.
    void AddLoadType(String typeName, String description, String extension, Loader appendLoader,
                     Loader replaceLoader);
    // The Append and Replace buttons: open the dialog, answered by the
    // matching handler below, unless one runs; or say that no kind is ticked.
    void OnAppend();
    void OnReplace();
    // A loader's remark for the message of the load it runs in (a copy
    // that could not be used, a file kept aside): the message lists it and
    // no longer calls the load a plain success. Loader's thread.
    void AddLoadNote(const String& note);
    // The dialog's answers: load every ticked kind with its append or
    // replace loader and report.
    void OnAppendFileChosen(String path);
    void OnReplaceFileChosen(String path);

    std::vector<std::shared_ptr<LoadType>> types;
    std::shared_ptr<OpenFileDialog> dialog;
    std::shared_ptr<Label> labelDescription;
    std::shared_ptr<VerticalControlGroup> groupLoadTypes;
    std::shared_ptr<PictureButton> buttonLoadAppend;
    std::shared_ptr<PictureButton> buttonLoadReplace;
    std::shared_ptr<PictureButton> buttonCancel;

private:
    using LoaderOf = Loader LoadType::*;

    // Opens the dialog with `answer` as its callback.
    void StartDialog(FileNameDialog::Callback answer);
    // Append and Replace are off while the dialog is open.
    void DisableLoadButtonsWhileDialogRuns();
    void LoadAll(const String& path, LoaderOf loader);

    // Taken whole by the load's message.
    String TakeNotes();

    std::mutex notesLock_;
    String notes_;
    boost::signals2::scoped_connection appendConnection_;
    boost::signals2::scoped_connection replaceConnection_;
    boost::signals2::scoped_connection cancelConnection_;
};

// The program's load form, made with the GUI's standard forms.
extern std::shared_ptr<LoadForm> TheLoadForm;
