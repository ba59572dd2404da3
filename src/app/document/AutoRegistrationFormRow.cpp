/*
 * Supplies the table with a maker that builds the form from the name and rectangle it is given,
 * connecting no hooks and adding no row callbacks.
 */
#include "app/document/AutoRegistrationFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "tools/registration/AutoRegistrationForm.h"

namespace {

std::shared_ptr<Control> MakeAutoRegistrationForm(const String& name, int top, int left, int width, int height) {
    return std::make_shared<AutoRegistrationForm>(name, top, left, width, height);
}

}  // namespace

void InstallAutoRegistrationForm() {
    RegisterFormRowUnlessPresent("AutoRegistrationForm", {MakeAutoRegistrationForm, {}, {}});
}
