/*
 * Makes a bare Form with the name and bounds its table row passes in, adding no hooks or handlers.
 */
#include "app/document/StandInForms.h"

#include "app/document/FormMakers.h"
#include "gui/frames/Form.h"

std::shared_ptr<Control> MakePlainForm(const String& name, int top, int left, int width, int height) {
    return std::make_shared<Form>(name, top, left, width, height, false);
}

void InstallStandInForms() {
    RegisterFormRowUnlessPresent("KeyAlignForm", {MakePlainForm, {}, {}});
}
