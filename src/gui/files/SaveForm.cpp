/*
 * Saves a piece of work as one file per ticked type, all named from a single chosen path. OnSave
 * only starts the dialog; the dialog's answer is OnFileChosen, which runs the savers in
 * registration order and shows one message. The ticks are read again at that point, so they, not
 * those at the press, decide what is written.
 */
#include "gui/files/SaveForm.h"
#include "gui/controls/ZOrderBands.h"

#include "gui/files/FileFormDialog.h"
#include "gui/files/FileFormLayout.h"
#include "gui/root/SaveDirectory.h"

std::shared_ptr<SaveForm> TheSaveForm;

namespace {

String SaveReport(const FileOutcomes& outcomes) {
    const String& s = outcomes.succeeded;
    const String& f = outcomes.failed;
    if (!s.empty() && !f.empty())
        return "Part of your work was not saved successfully, make sure the data you are trying to save "
               "exists.\n(Success saving: " +
               s + ")\n(Failure saving: " + f + ")";
    if (!s.empty()) return "Your work was saved successfully. (" + s + ")";
    if (!f.empty())
        return "Your work was not saved successfully, please make sure the filename exists and try again.\n(" + f +
               ")";
    // No saver was called: no type was ticked any more when the answer ran.
    return "Please selected valid data to save.";
}

}  // namespace

SaveForm::SaveForm(String formName) : Form(std::move(formName), 0, 0, 400, 0, true) {
    zOrder = StandardFormZOrder;
    types.reserve(100);
    // The answer is the same for every press, so it is bound once here and OnSave passes an empty
    // one.
    dialog = std::make_shared<SaveFileDialog>([this](String path) { OnFileChosen(std::move(path)); });
    SetTitle("Save Selection");
    labelDescription = std::make_shared<Label>(
        "LabelDescription", 0, 0, 400,
        "Please select the types of files you would like to save.  One file will be created for each type you "
        "select, and they will share a filename.  They can be loaded again later individually, or as a group.",
        Label::AlignLeft);
    groupSaveTypes = std::make_shared<VerticalControlGroup>("GroupSaveTypes", 0, 0, 300, 0, true);
    buttonSave = filesform::MakeButton("ButtonSave", filesform::DiskettePicture, "Save");
    saveConnection_ = buttonSave->click.connect([this](std::shared_ptr<Button>) { OnSave(); });
    buttonCancel = filesform::MakeButton("ButtonCancel", filesform::CancelPicture, "Cancel");
    cancelConnection_ = buttonCancel->click.connect([this](std::shared_ptr<Button>) { Hide(); });
    filesform::LayOutFileForm(*this, labelDescription, groupSaveTypes, {buttonSave, buttonCancel});

    dialog->SetFilter(AllFilesFilter());
    dialog->SetTitle("Save File(s) As...");
    dialog->SetFolder(GetSaveDirectory());
}

// The answer holds a bare `this`, so it is cleared before the form's members go.
SaveForm::~SaveForm() { dialog->SetCallback({}); }

void SaveForm::OnUpdate() {
    Form::OnUpdate();
    filesform::DisableWhileDialogRuns(*dialog, {buttonSave});
}

void SaveForm::AddSaveType(String typeName, String description, String extension, Saver saver) {
    auto type = std::make_shared<SaveType>();
    type->name = std::move(typeName);
    type->description = std::move(description);
    type->extension = std::move(extension);
    type->saver = std::move(saver);
    types.push_back(type);
    filesform::AddTypeRow(*this, *groupSaveTypes, &type->checked, type->name, type->description);
    // Comes after the row is added, because the new layout can change the form's size and so its
    // middle.
    CentreOnGui();
}

void SaveForm::OnSave() {
    // The dialog keeps the answer it was made with.
    filesform::StartFileDialog(*this, *dialog, FileTypeList(types),
                               {"File Save Error", "Please select a type of file you would like to save."}, {},
                               {buttonSave});
}

void SaveForm::OnFileChosen(String path) {
    // A path without a ticked extension serves whole: with only ".draw" ticked, "case1.draw" and
    // "case1" both write "case1.draw", while "case1.txt" writes "case1.txt.draw".
    const String baseName = BaseNameOf(path, FileTypeList(types)).value_or(path);
    const FileOutcomes outcomes =
        CallCheckedTypes(types, baseName, [](SaveType& type, const String& file) { return type.saver(file); });
    ShowFileMessage("Save Notification", SaveReport(outcomes));
}
