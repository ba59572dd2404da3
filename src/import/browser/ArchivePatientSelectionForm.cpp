/*
 * Shows the archive's patients in a list with a text filter, three sort toggles of which one is on
 * at a time, and a button that opens a form of recent studies. The constructor only builds and
 * lays out the controls; Create connects their signals and, if asked, lists the archive folder in
 * the background. Each index document found there is loaded into the directory held by
 * ArchivePatientsSlot, not by the panel. The recent form is made on the first click, shared under
 * recentLock, and taken out of the document when the panel is destroyed.
 */
#include "import/browser/ArchivePatientSelectionForm.h"

#include "foundation/files/DirectoryTree.h"
#include "foundation/files/File.h"
#include "foundation/threads/WorkerThreads.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/ToggleButtons.h"
#include "import/browser/PatientRowOrder.h"
#include "import/studies/PACSStudyForm.h"
#include "import/studies/PatientSummary.h"
#include "import/tree/PatientTrees.h"

namespace {

// Without a default font this is 0, and the Recent button, 4 by 3 lines, gets no size; a line
// height of 16 makes it 64 by 48.
int LineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 0; }

}  // namespace

ArchivePatientSelectionForm::ArchivePatientSelectionForm(String formName, int topValue, int leftValue,
                                                         int widthValue, int heightValue)
    : PatientSelectionForm(std::move(formName), topValue, leftValue, widthValue, heightValue),
      archiveFolder(WorkingDirectory + "\\Archive") {
    labelPatients = std::make_shared<Label>(
        "LabelPatients", 0, 0, 0, "Please select a patient to view (loaded from the archives):", Label::AlignLeft);
    const int line = LineHeight();
    loadPatients = std::make_shared<PictureButton>("LoadPatients", 0, 0, 4 * line, 3 * line, RecentPicture,
                                                   RecentPicture, "Recent");
    labelFilter = std::make_shared<Label>("LabelFilter", 0, 0, 75, "Filter: ", Label::AlignRight);
    textFilter = std::make_shared<TextBox>("TextFilter", 0, 0, 200, false);
    sortById = std::make_shared<ToggleButton>("SortByID", 0, 0, "Sort ID");
    sortByDate = std::make_shared<ToggleButton>("SortByDate", 0, 0, "Sort Date");
    sortByInfo = std::make_shared<ToggleButton>("SortByInfo", 0, 0, "Sort Info");
    // The checked toggle and the sort function must name the same order, here the date. No handler
    // is connected yet, so this check cannot reach OnSortToggled.
    sortByDate->Check(false);
    patientList->SetSortFunction(ComparePatientRowsByDate);

    auto filterRow = std::make_shared<HorizontalLayout>();
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (const ControlPtr& child : {ControlPtr(labelFilter), DefaultSpacer, ControlPtr(textFilter)})
        filterRow->AddChild(child);
    auto sortRow = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& child : {ControlPtr(sortById), DefaultSpacer, ControlPtr(sortByDate), DefaultSpacer,
                                    ControlPtr(sortByInfo)})
        sortRow->AddChild(child);
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(std::make_shared<RightPriorityLayout>(
        labelPatients, std::make_shared<AlignLayout>(AlignLayout::Right, loadPatients), 4));
    column->AddChild(DefaultSpacer);
    column->AddChild(filterRow);
    column->AddChild(DefaultSpacer);
    column->AddChild(sortRow);
    column->AddChild(DefaultSpacer);
    column->AddChild(std::make_shared<StretchFullLayout>(scrollPatients));
    content = column;
    // No shared pointer owns the panel yet; the layout keeps no pointer.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
}

// The document keeps its own reference to a form added to it, so dropping recentForm alone would
// leave the form there after its panel is gone.
ArchivePatientSelectionForm::~ArchivePatientSelectionForm() {
    const std::shared_ptr<PACSStudyForm> form = GetRecentForm();
    if (!form) return;
    if (const std::shared_ptr<Control> root = GetLockedDocument()) root->RemoveChild(form);
}

std::shared_ptr<ArchivePatientSelectionForm> ArchivePatientSelectionForm::Create(String formName, int topValue,
                                                                                 int leftValue, int widthValue,
                                                                                 int heightValue, bool listArchive) {
    auto panel = std::make_shared<ArchivePatientSelectionForm>(std::move(formName), topValue, leftValue,
                                                               widthValue, heightValue);
    // The handlers live in controls the panel owns, so a shared pointer captured in them would
    // form a cycle and the panel would never be destroyed. A signal that arrives after the panel
    // has gone finds an empty pointer and does nothing.
    const std::weak_ptr<ArchivePatientSelectionForm> weak = panel;
    panel->loadPatients->click.connect([weak](auto&&...) {
        if (const auto self = weak.lock()) self->OnRecentClicked();
    });
    panel->textFilter->edit.connect([weak](const std::shared_ptr<TextBox>& box, const String& text) {
        if (const auto self = weak.lock()) self->OnFilterChanged(box, text);
    });
    for (const auto& toggle : {panel->sortById, panel->sortByDate, panel->sortByInfo})
        toggle->changed.connect([weak](const std::shared_ptr<CheckBox>& box, bool) {
            if (const auto self = weak.lock()) self->OnSortToggled(box);
        });
    panel->ConnectDirectory();
    // This job captures the shared pointer itself, unlike the handlers, so the panel stays alive
    // until the folder has been walked, even if everyone else has let go of it.
    if (listArchive)
        RunAsync("ArchivePatientSelectionForm::ArchivePatientSelectionForm", [panel] {
            // Index documents lie directly in the archive folder; the study
            // folders beside them are not entered.
            ForEachFileInFolder(panel->archiveFolder + "\\", false,
                                [&panel](String path) { panel->AddArchiveFile(path); });
        });
    return panel;
}

DicomDirectory::Pointer ArchivePatientSelectionForm::GetDirectory() { return ArchivePatientsSlot.Get(); }

// Replaces the directory for everyone who reads the slot, other panels of this class included.
void ArchivePatientSelectionForm::SetDirectory(DicomDirectory::Pointer directory) {
    ArchivePatientsSlot.Set(std::move(directory));
}

// Called from the background walk, once per file. The slot is read anew each time, so after
// SetDirectory the remaining files go into the new directory, and with an empty slot they are
// skipped. The local pointer keeps the directory alive while the index loads.
void ArchivePatientSelectionForm::AddArchiveFile(const String& path) {
    if (const DicomDirectory::Pointer archive = ArchivePatientsSlot.Get())
        archive->LoadArchiveIndex(archiveFolder, path);
}

void ArchivePatientSelectionForm::OnFilterChanged(const std::shared_ptr<TextBox>&, const String& text) {
    SetFilter(text);
}

// Clears all three toggles, then checks the one that changed again, so clicking the active toggle
// leaves it on instead of leaving no order selected. With Sort Date on, a click on Sort ID ends
// with only Sort ID checked and the rows compared by ID.
void ArchivePatientSelectionForm::OnSortToggled(const std::shared_ptr<CheckBox>& toggle) {
    for (const auto& box : {sortById, sortByDate, sortByInfo}) box->Uncheck();
    if (toggle == sortById) {
        sortById->Check(false);
        patientList->SetSortFunction(ComparePatientRowsByID);
    } else if (toggle == sortByDate) {
        sortByDate->Check(false);
        patientList->SetSortFunction(ComparePatientRowsByDate);
    } else if (toggle == sortByInfo) {
        sortByInfo->Check(false);
        patientList->SetSortFunction(ComparePatientRowsByInfo);
    }
    // Held over both layouts, so code that draws under this lock never meets the list rearranged
    // but the panel not yet.
    std::lock_guard draw(DrawLock);
    patientList->Relayout();
    Relayout();
}

// Returns a copy, so the caller can use the form after the lock is released without it being
// destroyed meanwhile.
std::shared_ptr<PACSStudyForm> ArchivePatientSelectionForm::GetRecentForm() const {
    std::lock_guard hold(recentLock);
    return recentForm;
}

void ArchivePatientSelectionForm::OnRecentClicked() {
    std::shared_ptr<PACSStudyForm> form = GetRecentForm();
    if (!form) {
        const std::shared_ptr<Control> browser = PatientBrowserSlot.Get();
        // Made without holding recentLock, so building the form never blocks GetRecentForm.
        // Without a browser the form gets top 0, left RecentFormLeftShift and height 0.
        const std::shared_ptr<PACSStudyForm> made = PACSStudyForm::Create(
            "PACSStudyForm_Recent", browser ? browser->GetTop() : 0,
            (browser ? browser->GetLeft() : 0) + RecentFormLeftShift, RecentFormWidth,
            browser ? browser->GetHeight() : 0);
        std::lock_guard hold(recentLock);
        // Checked again under the lock: if another call stored a form in the meantime, that one is
        // used and the one made here is dropped.
        if (!recentForm) recentForm = made;
        form = recentForm;
    }
    // The form stays in the document between clicks, so it is added only when it is not there yet.
    if (const std::shared_ptr<Control> root = GetLockedDocument(); root && !root->HasChild(form))
        root->AddChild(form);
    form->ViewRecent();
    form->Show(true);
}
