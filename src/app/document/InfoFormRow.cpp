/*
 * Registers the maker of the "InfoForm" row; when run, the maker builds the form and points four
 * of the document's hooks at it. The hooks capture nothing: each call looks the form up again in
 * TheInfoForm and passes its argument on, so calls go to whatever InfoForm the slot holds at that
 * moment.
 */
#include "app/document/InfoFormRow.h"

#include <memory>

#include "app/document/DocumentHooks.h"
#include "app/document/FormMakers.h"
#include "info/infoform/InfoForm.h"
#include "info/shared/InfoSlots.h"

namespace {

// The form lives as long as the document once made; the hooks reach it
// through its slot, so they do nothing before it exists.
std::shared_ptr<InfoForm> CurrentInfoForm() { return std::dynamic_pointer_cast<InfoForm>(TheInfoForm.Get()); }

std::shared_ptr<Control> MakeInfoForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<InfoForm>(name, top, left, width, height);
    // The hooks are set through a function that edits the document's hook set in place, and only
    // these four are assigned here, so hooks filled by other rows stay as they are.
    ChangeDocumentHooks([](DocumentHooks& hooks) {
        hooks.setInfoFormTitle = [](const String& title) {
            if (const std::shared_ptr<InfoForm> info = CurrentInfoForm()) info->SetTitleText(title);
        };
        hooks.loadInfoHierarchy = [](std::int32_t bodyArea) {
            if (const std::shared_ptr<InfoForm> info = CurrentInfoForm()) info->LoadHierarchy(bodyArea);
        };
        hooks.resetInfoHierarchy = [] {
            if (const std::shared_ptr<InfoForm> info = CurrentInfoForm()) info->ResetHierarchy();
        };
        hooks.revealInfoItem = [](std::int32_t uid) {
            if (const std::shared_ptr<InfoForm> info = CurrentInfoForm()) info->RevealItem(uid);
        };
    });
    return form;
}

}  // namespace

void InstallInfoForm() { RegisterFormRowUnlessPresent("InfoForm", {MakeInfoForm, {}, {}}); }
