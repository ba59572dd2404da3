/*
 * Builds the areas-of-interest form on the table's request and connects it both ways: the form
 * gets a callback that hides the hypertext viewer, and the document hooks get one that reaches the
 * form.
 */
#include "app/document/AreaOfInterestFormRow.h"

#include <memory>

#include "app/document/DocumentHooks.h"
#include "app/document/FormGlobals.h"
#include "app/document/FormMakers.h"
#include "tools/areas/AreaOfInterestForm.h"

namespace {

std::shared_ptr<Control> MakeAreaOfInterestForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<AreaOfInterestForm>(name, top, left, width, height);
    form->hideHypertextViewer = [] {
        // Looked up at each call, so the viewer may be created after this form.
        if (const Control::ControlPtr viewer = TheHTMLForm.Get()) viewer->Hide();
    };
    // The hook holds the form weakly: it does not prolong the form's life, and does nothing once
    // the form is gone.
    ChangeDocumentHooks([weak = std::weak_ptr<AreaOfInterestForm>(form)](DocumentHooks& hooks) {
        hooks.customQUVTool = [weak](Element* structure) {
            if (const std::shared_ptr<AreaOfInterestForm> areas = weak.lock()) areas->CustomQUVTool(structure);
        };
    });
    return form;
}

}  // namespace

void InstallAreaOfInterestForm() {
    RegisterFormRowUnlessPresent("AreaOfInterestForm", {MakeAreaOfInterestForm, {}, {}});
}
