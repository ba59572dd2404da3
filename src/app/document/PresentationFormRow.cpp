/*
 * Registers the "PresentationForm" row with its maker and its handlers for function keys and
 * dropped files. The document's hooks and the headset menu's actions reach the form through weak
 * pointers taken when it is made, while the two handlers look it up in ThePresentationForm on each
 * call.
 */
#include "app/document/PresentationFormRow.h"

#include <memory>

#include "app/document/DocumentHooks.h"
#include "app/document/FormMakers.h"
#include "info/shared/ToolBarSlots.h"
#include "tools/presets/PresentationForm.h"
#include "vr/menus/VRFormActions.h"

namespace {

// The form the table made; empty before the agreement is accepted.
std::shared_ptr<PresentationForm> MadeForm() {
    // An empty slot, or one holding another kind of control, gives null, and the key or drop is
    // then ignored.
    return std::dynamic_pointer_cast<PresentationForm>(ThePresentationForm.Get());
}

std::shared_ptr<Control> MakePresentationForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<PresentationForm>(name, top, left, width, height);
    // A strong pointer here would keep the form alive for as long as the hooks exist.
    ChangeDocumentHooks([weak = std::weak_ptr<PresentationForm>(form)](DocumentHooks& hooks) {
        hooks.previousPresentationPreset = [weak] {
            if (const auto made = weak.lock()) made->PreviousPreset();
        };
        hooks.nextPresentationPreset = [weak] {
            if (const auto made = weak.lock()) made->NextPreset();
        };
    });
    // The headset menu's presenter items drive this form.
    const std::weak_ptr<PresentationForm> weak = form;
    // The actions are told apart by position alone: create, next, previous.
    SetVRPresenterActions(
        [weak] {
            if (const auto made = weak.lock()) made->CreatePreset();
        },
        [weak] {
            if (const auto made = weak.lock()) made->NextPreset();
        },
        [weak] {
            if (const auto made = weak.lock()) made->PreviousPreset();
        });
    return form;
}

void OnFunctionKey(HotkeyManager::HotkeyInfo& key, unsigned int count) {
    if (const auto form = MadeForm()) form->OnHotkey(key, count);
}

void OnFilesDropped(const std::vector<String>& paths) {
    if (const auto form = MadeForm()) form->OnFilesDropped(paths);
}

}  // namespace

void InstallPresentationForm() {
    RegisterFormRowUnlessPresent("PresentationForm", {MakePresentationForm, OnFunctionKey, OnFilesDropped});
}
