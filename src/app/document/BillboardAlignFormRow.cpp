/*
 * Builds the billboard form and makes it reachable from two sides, the document hooks and the
 * picture import, without either of them owning it.
 */
#include "app/document/BillboardAlignFormRow.h"

#include <memory>

#include "app/document/DocumentHooks.h"
#include "app/document/FormMakers.h"
#include "import/browser/ImageImportHooks.h"
#include "tools/billboards/BillboardAlignForm.h"

namespace {

std::shared_ptr<Control> MakeBillboardAlignForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<BillboardAlignForm>(name, top, left, width, height);
    const std::weak_ptr<BillboardAlignForm> weak = form;
    ChangeDocumentHooks([weak](DocumentHooks& hooks) {
        // Captures a weak pointer, so a menu choice made after the form is gone has no effect.
        hooks.openBillboardForElement = [weak](Element* structure) {
            if (const auto alive = weak.lock()) alive->OpenForElement(structure);
        };
    });
    // The picture import calls it on the OpenGL worker ("ImageFilePreview::
    // Import"), whose shared context loads the picture.
    SetBillboardImageHook([weak](const String& path) {
        // Locking gives this thread its own share in the form, so the form cannot be destroyed
        // halfway through the import, even if its other owners release it.
        if (const auto alive = weak.lock()) alive->ImportImage(path);
    });
    return form;
}

}  // namespace

void InstallBillboardAlignForm() {
    RegisterFormRowUnlessPresent("BillboardAlignForm", {MakeBillboardAlignForm, {}, {}});
}
