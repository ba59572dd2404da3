/*
 * Registers the maker of the "KeyForm" row and hands over the scene-pointer tools' wiring, which
 * is set at installation whether or not the form is ever made.
 */
#include "app/document/KeyFormRow.h"

#include <memory>

#include "app/document/DocumentHooks.h"
#include "app/document/FormMakers.h"
#include "app/document/GLDocument.h"
#include "tools/alignment/KeyForm.h"
#include "tools/pointer/ScenePointerTools.h"

namespace {

std::shared_ptr<Control> MakeKeyForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<KeyForm>(name, top, left, width, height);
    form->tumorMode = [] {
        const std::shared_ptr<GLDocument> document = GetDocument();
        // Asked afresh on each call; without a document the answer is false.
        return document && document->SceneInput;
    };
    // The hook holds the form weakly, so it does not keep it alive and does nothing once it is
    // gone.
    ChangeDocumentHooks([weak = std::weak_ptr<KeyForm>(form)](DocumentHooks& hooks) {
        hooks.resetKeyFormDocking = [weak] {
            if (const std::shared_ptr<KeyForm> key = weak.lock()) key->Dock();
        };
    });
    return form;
}

}  // namespace

void InstallKeyForm() {
    RegisterFormRowUnlessPresent("KeyForm", {MakeKeyForm, {}, {}});
    SetToolConnections(ConnectScenePointerTools);
}
