/*
 * Lets the user pick one file and loads its siblings, one for each ticked type, by append or by
 * replace. A button press goes through StartDialog, which passes on the answer for that button;
 * the answer reaches LoadAll with a pointer to the matching loader member. LoadAll derives the
 * base name, runs the loaders and shows one report. Loaders can add notes meanwhile, which gather
 * under a lock until the report takes them.
 */
#include "gui/files/LoadForm.h"
#include "gui/controls/ZOrderBands.h"

#include "gui/files/FileFormDialog.h"
#include "gui/files/FileFormLayout.h"
#include "gui/root/SaveDirectory.h"

std::shared_ptr<LoadForm> TheLoadForm;

namespace {

// The loaders' notes follow the outcomes, one line each; with notes, a load
// is not reported as a plain success.
String LoadReport(const FileOutcomes& outcomes, const String& notes) {
    const String& s = outcomes.succeeded;
    const String& f = outcomes.failed;
    if (!notes.empty()) {
        const String heading = !f.empty() ? "Your work was not loaded successfully, please make sure the filename "
                                            "exists and try again.\n(Failure loading: " + f + ")\n"
                                          : String();
        // With "a.draw" loaded, nothing failed and one single-line note, the message has three
        // lines: the loaded sentence, the path in brackets and the note.
        return heading + (s.empty() ? String() : "Your work was loaded.\n(" + s + ")\n") + notes;
    }
    if (!s.empty() && !f.empty())
        return "Part of your work was not loaded successfully, please make sure the filename exists and try "
               "again.\n(Success loading: " +
               s + ")\n(Failure loading: " + f + ")";
    if (!s.empty()) return "Your work was loaded successfully.\n(" + s + ")";
    if (!f.empty())
        return "Your work was not loaded successfully, please make sure the filename exists and try again.\n(" +
               f + ")";
    // Reached when both lists are empty because no loader was called, as when the last tick went
    // between finding the base name and the calls.
    return "Please selected valid files to load.";
}

}  // namespace

LoadForm::LoadForm(String formName) : Form(std::move(formName), 0, 0, 400, 0, true) {
    zOrder = StandardFormZOrder;
    types.reserve(100);
    // Append and Replace share this dialog, so it starts with an answer that does nothing and
    // StartDialog passes the real one at each press.
    dialog = std::make_shared<OpenFileDialog>([](String) {});
    SetTitle("Load Selection");
    labelDescription = std::make_shared<Label>(
        "LabelDescription", 0, 0, 400,
        "Please select the types of files you would like to load, then select a file of one of the given types, "
        "and then the program will load all of the files with the same filename, one for each type.",
        Label::AlignLeft);
    groupLoadTypes = std::make_shared<VerticalControlGroup>("GroupLoadTypes", 0, 0, 300, 0, true);
    buttonLoadAppend = filesform::MakeButton("ButtonLoadAppend", filesform::DiskettePicture, "Append");
    appendConnection_ = buttonLoadAppend->click.connect([this](std::shared_ptr<Button>) { OnAppend(); });
    buttonLoadReplace = filesform::MakeButton("ButtonLoadReplace", filesform::DiskettePicture, "Replace");
    replaceConnection_ = buttonLoadReplace->click.connect([this](std::shared_ptr<Button>) { OnReplace(); });
    buttonCancel = filesform::MakeButton("ButtonCancel", filesform::CancelPicture, "Cancel");
    cancelConnection_ = buttonCancel->click.connect([this](std::shared_ptr<Button>) { Hide(); });
    // The buttons and the group must exist by now. No shared pointer owns the form yet, so the
    // layout gets a non-owning one.
    filesform::LayOutFileForm(*this, labelDescription, groupLoadTypes,
                              {buttonLoadAppend, buttonLoadReplace, buttonCancel});

    dialog->SetFilter(AllFilesFilter());
    dialog->SetTitle("Load File(s) As...");
    dialog->SetFolder(GetSaveDirectory());
}

// The answers capture a bare `this` and the dialog is shared, so it may outlive the form and must
// drop them first.
LoadForm::~LoadForm() { dialog->SetCallback({}); }

void LoadForm::OnUpdate() {
    Form::OnUpdate();
    DisableLoadButtonsWhileDialogRuns();
}

void LoadForm::DisableLoadButtonsWhileDialogRuns() {
    filesform::DisableWhileDialogRuns(*dialog, {buttonLoadAppend, buttonLoadReplace});
}

void LoadForm::AddLoadType(String typeName, String description, String extension, Loader appendLoader,
                           Loader replaceLoader) {
    auto type = std::make_shared<LoadType>();
    type->name = std::move(typeName);
    type->description = std::move(description);
    type->extension = std::move(extension);
    type->appendLoader = std::move(appendLoader);
    type->replaceLoader = std::move(replaceLoader);
    // The vector holds shared pointers, so the address of `checked` given to the row stays good
    // when the vector grows.
    types.push_back(type);
    filesform::AddTypeRow(*this, *groupLoadTypes, &type->checked, type->name, type->description);
    CentreOnGui();
}

void LoadForm::OnAppend() {
    StartDialog([this](String path) { OnAppendFileChosen(std::move(path)); });
}

void LoadForm::OnReplace() {
    StartDialog([this](String path) { OnReplaceFileChosen(std::move(path)); });
}

void LoadForm::StartDialog(FileNameDialog::Callback answer) {
    filesform::StartFileDialog(*this, *dialog, FileTypeList(types),
                               {"File Load Error", "Please select a type of file you would like to load."},
                               std::move(answer), {buttonLoadAppend, buttonLoadReplace});
}

void LoadForm::OnAppendFileChosen(String path) { LoadAll(path, &LoadType::appendLoader); }

void LoadForm::OnReplaceFileChosen(String path) { LoadAll(path, &LoadType::replaceLoader); }

void LoadForm::LoadAll(const String& path, LoaderOf loader) {
    // With ".draw" ticked, "case1.draw" gives "case1"; a bare "case1" gives none and is refused,
    // where the save form would take it whole.
    const std::optional<String> baseName = BaseNameOf(path, FileTypeList(types));
    if (!baseName) {
        ShowFileMessage("File Load Error",
                        "The selected file is not of one of the types desired to be loaded.  Please try again and "
                        "selected a different file to load.");
        return;
    }
    // Notes left by an earlier direct call are not this load's.
    static_cast<void>(TakeNotes());
    const FileOutcomes outcomes = CallCheckedTypes(
        types, *baseName, [loader](LoadType& type, const String& file) { return (type.*loader)(file); });
    ShowFileMessage("Load Notification", LoadReport(outcomes, TakeNotes()));
}

void LoadForm::AddLoadNote(const String& note) {
    std::lock_guard hold(notesLock_);
    notes_ += (notes_.empty() ? "" : "\n") + note;
}

String LoadForm::TakeNotes() {
    std::lock_guard hold(notesLock_);
    String taken;
    // Swapping under the lock empties notes_ in the same step, so a note added at that moment
    // lands in this batch or the next and is not lost.
    taken.swap(notes_);
    return taken;
}
