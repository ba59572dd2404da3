/*
 * Connects the body-area selection form to the document in both directions: the form calls the
 * document through its own hooks, and the document resets the form through DocumentHooks. Neither
 * side keeps the other alive through these links.
 */
#include "app/document/BodyAreaSelectionRow.h"

#include <memory>

#include "anatomy/selection/BodyAreaSelectionForm.h"
#include "app/document/DocumentHooks.h"
#include "app/document/FormMakers.h"
#include "app/document/GLDocument.h"

namespace {

BodyAreaSelectionHooks DocumentSelectionHooks() {
    BodyAreaSelectionHooks hooks;
    hooks.isBodyAreaAvailable = [](int n) { return GLDocument::IsBodyAreaAvailable(n); };
    hooks.startTumorMode = [](int bodyArea, const TumorModeChoice& choice) {
        // The document is fetched at each call, not captured, so the hooks can be set before a
        // document exists and reach whichever one is current.
        const std::shared_ptr<GLDocument> document = GetDocument();
        if (!document) return;
        // The choice must be stored before StartTumorMode runs, because the call itself passes
        // only the body area and two empty strings.
        document->TumorModeTargetSex = choice.targetSex;
        document->GlobalRiskUID = choice.globalRiskUid;
        document->TumorModeTargetUID = choice.targetUid;
        document->TumorModeDataOrientation = choice.dataOrientation;
        document->StartTumorMode(bodyArea, String(), String());
    };
    hooks.setSelectedElement = [](std::int32_t uid) {
        if (const std::shared_ptr<GLDocument> document = GetDocument()) document->SetSelectedElement(uid);
    };
    return hooks;
}

std::shared_ptr<Control> MakeBodyAreaSelectionForm(const String& name, int top, int left, int width, int height) {
    const auto form = BodyAreaSelectionForm::Create(name, top, left, width, height);
    // Set before the form is returned, so the table never receives one without its hooks.
    form->SetHooks(DocumentSelectionHooks());
    ChangeDocumentHooks([weak = std::weak_ptr<BodyAreaSelectionForm>(form)](DocumentHooks& hooks) {
        hooks.resetBodyAreaSelection = [weak] {
            if (const auto selection = weak.lock()) selection->Reset();
        };
    });
    return form;
}

}  // namespace

void InstallBodyAreaSelectionForm() {
    RegisterFormRowUnlessPresent("BodyAreaSelectionForm", {MakeBodyAreaSelectionForm, {}, {}});
}
