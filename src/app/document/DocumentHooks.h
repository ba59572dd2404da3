#pragma once
// The operations of forms and subsystems that the document's frame and
// modes call without knowing their classes. Each owner fills its own hooks
// when its form is made (its row of the start-up table); a step whose hook
// is empty is skipped, as a missing form is.
#include <cstdint>
#include <functional>

#include "foundation/text/String.h"

class Element;

struct DocumentHooks {
    // KeyForm::ResetDocking.
    std::function<void()> resetKeyFormDocking;
    // The information form's title, InfoForm::LoadHierarchy (body area) and
    // InfoForm::ResetHierarchy.
    std::function<void(const String& title)> setInfoFormTitle;
    std::function<void(std::int32_t bodyArea)> loadInfoHierarchy;
    std::function<void()> resetInfoHierarchy;
    // WindowHistogram::ResetTransferFunction on the windowing form's
    // histogram; left empty while the form holds none.
    std::function<void()> resetWindowHistogram;
    // BodyAreaSelectionForm::Reset: back to its first page.
    std::function<void()> resetBodyAreaSelection;
    // The VR document's 3D hierarchy takes the hierarchy of the body area,
    // scrolls to 0 and is rebuilt.
    std::function<void(std::int32_t bodyArea)> showVRHierarchy;
    // The structure menus and the object click: BillboardAlignForm::
    // OpenForElement (null detaches the form's view), AreaOfInterestForm::
    // CustomQUVTool and InfoForm::RevealItem (structure uid).
    std::function<void(Element* structure)> openBillboardForElement;
    std::function<void(Element* structure)> customQUVTool;
    std::function<void(std::int32_t uid)> revealInfoItem;
    // The game pad's shoulder buttons: PresentationForm::PreviousPreset and
    // NextPreset.
    std::function<void()> previousPresentationPreset;
    std::function<void()> nextPresentationPreset;
};

// A copy of the hooks. Any thread.
DocumentHooks GetDocumentHooks();
// change(hooks) under the hooks' lock; an owner sets only its own. Any
// thread; change must not call back into the hooks.
void ChangeDocumentHooks(const std::function<void(DocumentHooks&)>& change);
