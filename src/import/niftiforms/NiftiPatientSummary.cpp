/*
 * Shows a collection as a row with a button that opens it in a window of its own. Create connects
 * the button to OnView, which makes the window when there is none yet, stores it under the row's
 * lock, attaches it to the document and passes it the collection. The destructor undoes the
 * attachment, so the window does not outlive its row in the document.
 */
#include "import/niftiforms/NiftiPatientSummary.h"

#include <initializer_list>
#include <string>

#include "gui/controls/TreeState.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "import/nifti/NiftiCollection.h"
#include "import/niftiforms/NiftiCollectionForm.h"
#include "import/studies/PatientBrowserSlot.h"

// Shared by all rows and only counted up: a number is not given back when its row goes, so a new
// form does not take the name of an earlier one.
std::atomic<std::int32_t> NiftiPatientSummary::collectionFormCounter{0};

namespace {

// A browser 800 wide and 600 high gives a form 750 wide and 300 high.
constexpr int kFormWidthLess = 50;

}  // namespace

// The labels are filled once, here, and this class does not refresh them when files are added
// later. Without a collection they read "0" and nothing.
NiftiPatientSummary::NiftiPatientSummary(String rowName, std::shared_ptr<NiftiCollection> shown)
    : Panel(std::move(rowName), 0, 0, 0, 0), collection(std::move(shown)) {
    buttonView = std::make_shared<Button>("ButtonView", 0, 0, "View");
    studyCount = std::make_shared<Label>("StudyCount", 0, 0, 50,
                                         std::to_string(collection ? collection->GetFileCount() : 0),
                                         Label::AlignCentre);
    folder = std::make_shared<Label>("Folder", 0, 0, 200, collection ? collection->GetName() : String(),
                                     Label::AlignLeft);
    auto row = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& child : {ControlPtr(buttonView), QuadSpacer, ControlPtr(studyCount), DefaultSpacer,
                                    ControlPtr(folder)})
        row->AddChild(child);
    content = row;
    // No shared pointer owns the row yet; the layout only adds its children
    // to it and keeps no pointer, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    // The panel is created 0 by 0 and sized from its content, with a margin on both sides: content
    // 300 wide and a margin of 4 give 308. The size is set before Relayout runs.
    width = content->GetWidth() + 2 * margin;
    height = content->GetHeight() + 2 * margin;
    Relayout();
}

NiftiPatientSummary::~NiftiPatientSummary() {
    // The form holds the collection: left in the root it would keep the
    // volumes of a cleared tab alive.
    std::shared_ptr<NiftiCollectionForm> form;
    {
        // Only the copy is made under the lock, which is free again before the document is
        // touched.
        std::lock_guard hold(formLock);
        form = collectionForm;
    }
    if (!form) return;
    if (const std::shared_ptr<Control> root = GetLockedDocument()) root->RemoveChild(form);
}

std::shared_ptr<NiftiPatientSummary> NiftiPatientSummary::Create(String rowName,
                                                                 std::shared_ptr<NiftiCollection> shown) {
    auto row = std::make_shared<NiftiPatientSummary>(std::move(rowName), std::move(shown));
    const std::weak_ptr<NiftiPatientSummary> weak = row;
    row->buttonView->click.connect([weak](auto&&...) {
        if (const std::shared_ptr<NiftiPatientSummary> self = weak.lock()) self->OnView();
    });
    return row;
}

std::shared_ptr<NiftiCollectionForm> NiftiPatientSummary::GetCollectionForm() const {
    std::lock_guard hold(formLock);
    return collectionForm;
}

void NiftiPatientSummary::OnView() {
    std::shared_ptr<NiftiCollectionForm> form = GetCollectionForm();
    if (!form) {
        // Made outside the row's lock, which is never held around a layout.
        const std::int32_t number = collectionFormCounter.fetch_add(1);
        // fetch_add returns the value before the increase, so the first form gets number 0.
        const BrowserFormPlace place = PlaceBrowserForm(number);
        const std::shared_ptr<NiftiCollectionForm> made =
            NiftiCollectionForm::Create("NiftiCollectionForm" + std::to_string(number), place.top, place.left,
                                        place.browserWidth - kFormWidthLess, place.browserHeight / 2);
        std::lock_guard hold(formLock);
        // Checked again because the lock was free while the form was made. If another call stored
        // one meanwhile, that one is used and this one is dropped, its number staying used up.
        if (!collectionForm) collectionForm = made;
        form = collectionForm;
    }
    if (const std::shared_ptr<Control> root = GetLockedDocument(); root && !root->HasChild(form))
        root->AddChild(form);
    form->ViewCollection(collection);
    // ViewCollection hides the form when the row has no collection, so this call is what brings it
    // up in that case.
    form->Show(true);
}
