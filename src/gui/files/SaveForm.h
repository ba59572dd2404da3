#pragma once
// The shared form through which a tool form saves a piece of work made of
// several files under one base name. Tool forms register their kinds of file
// once (AddSaveType); the user ticks the kinds wanted and presses Save; the
// form hides and opens the save dialog on the OpenGL worker; the chosen path,
// without a kind's extension at its end, is the base name, each ticked
// kind's saver is called with base name + its extension, and one message
// tells which files were saved and which were not.
//
// Threads: registration runs on the thread that builds the tool form,
// before the form is used (the types are not locked); the buttons run on the
// mouse input thread; OnFileChosen, the savers and the message run on the
// OpenGL worker with the dialog's lock held; OnUpdate on the main thread.
#include <functional>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/files/FileTypes.h"
#include "gui/frames/Form.h"
#include "gui/groups/ControlGroup.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "platform/dialogs/SaveFileDialog.h"

class SaveForm : public Form {
public:
    // Writes one file; true when it was saved.
    using Saver = std::function<bool(String path)>;

    struct SaveType : FileType {
        Saver saver;
    };

    explicit SaveForm(String name);
    // Waits for a dialog still open and keeps a queued one from calling
    // back into the form.
    ~SaveForm() override;

    // Keeps the Save button disabled while the dialog runs.
    void OnUpdate() override;

    // Registers a kind, ticked, adds its row and centres the form.
    void AddSaveType(String typeName, String description, String extension, Saver saver);
    // The Save button: opens the dialog unless one runs, or says that no
    // kind is ticked.
    void OnSave();
    // The dialog's answer: saves every ticked kind and reports.
    void OnFileChosen(String path);

    std::vector<std::shared_ptr<SaveType>> types;
    std::shared_ptr<SaveFileDialog> dialog;
    std::shared_ptr<Label> labelDescription;
    std::shared_ptr<VerticalControlGroup> groupSaveTypes;
    std::shared_ptr<PictureButton> buttonSave;
    std::shared_ptr<PictureButton> buttonCancel;

private:
    boost::signals2::scoped_connection saveConnection_;
    boost::signals2::scoped_connection cancelConnection_;
};

// The program's save form, made with the GUI's standard forms.
extern std::shared_ptr<SaveForm> TheSaveForm;
