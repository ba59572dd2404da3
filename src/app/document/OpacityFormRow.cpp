/*
 * Registers the maker of the "OpacityForm" row; the maker only builds the form, with no hooks or
 * slots to fill here.
 */
#include "app/document/OpacityFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "volumeforms/controls/OpacityForm.h"

namespace {

std::shared_ptr<Control> MakeOpacityForm(const String& name, int top, int left, int width, int height) {
    return std::make_shared<OpacityForm>(name, top, left, width, height);
}

}  // namespace

void InstallOpacityForm() { RegisterFormRowUnlessPresent("OpacityForm", {MakeOpacityForm, {}, {}}); }
