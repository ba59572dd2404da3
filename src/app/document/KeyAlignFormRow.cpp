/*
 * Registers the maker of the "KeyAlignForm" row, which builds the alignment form and publishes it.
 */
#include "app/document/KeyAlignFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "gui/controls/Control.h"
#include "tools/alignment/KeyAlignForm.h"
#include "volumeforms/shared/VolumeFormSlots.h"

namespace {

std::shared_ptr<Control> MakeKeyAlignForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<KeyAlignForm>(name, top, left, width, height);
    // ActiveKeyAlignForm is given the same form that the caller receives, so both refer to one
    // object.
    ActiveKeyAlignForm.Set(form);
    return form;
}

}  // namespace

void InstallKeyAlignForm() { RegisterFormRowUnlessPresent("KeyAlignForm", {MakeKeyAlignForm, {}, {}}); }
