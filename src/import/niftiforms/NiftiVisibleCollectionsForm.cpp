/*
 * Keeps a scrolling column in step with the collection being shown. ViewCollection empties the
 * list, stores the new collection and then appends its rows; the emptying and the appending both
 * go through ShowCollectionRows, which ends in a new layout. The form's lock spans the whole
 * change, while DrawLock is taken only once the new rows exist.
 */
#include "import/niftiforms/NiftiVisibleCollectionsForm.h"

#include <vector>

#include "gui/controls/TreeState.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/scrolling/ScrollingControl.h"
#include "import/nifti/NiftiCollection.h"
#include "import/niftiforms/NiftiStudyInfo.h"
#include "import/niftiforms/NiftiStudySummary.h"
#include "import/studies/SubtreeKeeper.h"

NiftiVisibleCollectionsForm::NiftiVisibleCollectionsForm(String formName, int topValue, int leftValue,
                                                         int widthValue, int heightValue)
    : Panel(std::move(formName), topValue, leftValue, widthValue, heightValue) {
    drawBorder = false;
    listVisibleStudies = std::make_shared<VerticalControlGroup>("ListVisibleStudies", 0, 0, 300, 200, true);
    scrollStudies = std::make_shared<ScrollingControl>("ScrollStudies", 0, 0, 300, 200);
    scrollStudies->SetContent(listVisibleStudies);
    content = std::make_shared<StretchFullLayout>(scrollStudies);
    // No shared pointer owns the panel yet; the layout only adds its
    // children to it and keeps no pointer, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
}

NiftiVisibleCollectionsForm::~NiftiVisibleCollectionsForm() = default;

std::shared_ptr<NiftiCollection> NiftiVisibleCollectionsForm::GetCollection() const {
    std::lock_guard hold(formLock);
    return collection;
}

void NiftiVisibleCollectionsForm::ViewCollection(const std::shared_ptr<NiftiCollection>& shown) {
    std::lock_guard hold(formLock);
    if (shown == collection) return;
    // The old rows must go first, because ShowCollectionRows appends to whatever the list holds.
    // For an empty argument this is the whole change to the list.
    ShowCollectionRows(nullptr);
    collection = shown;
    if (shown) ShowCollectionRows(shown);
}

void NiftiVisibleCollectionsForm::ShowCollectionRows(const std::shared_ptr<NiftiCollection>& shown) {
    SubtreeKeeper keep;  // released after DrawLock
    std::vector<ControlPtr> rows;
    if (shown)
        rows = {NiftiStudySummary::Create("NiftiStudySummary", 0, 0, 0, 0, shown),
                NiftiStudyInfo::Create("NiftiStudyInfo", 0, 0, 0, StudyInfoHeight, shown), QuadSpacer};
    std::lock_guard draw(DrawLock);
    if (!shown) {
        // The keeper takes hold of the rows before the list drops them, so that ClearChildren does
        // not end their last references while DrawLock is held.
        keep.Keep(*listVisibleStudies);
        listVisibleStudies->ClearChildren();
    } else {
        listVisibleStudies->AddItems(rows);
    }
    Relayout();
}
