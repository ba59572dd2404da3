#include "app/document/RecorderFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "capture/forms/RecorderForm.h"

namespace {

std::shared_ptr<Control> MakeRecorderForm(const String& name, int top, int left, int width, int height) {
    return std::make_shared<RecorderForm>(name, top, left, width, height);
}

}  // namespace

void InstallRecorderForm() { RegisterFormRowUnlessPresent("RecorderForm", {MakeRecorderForm, {}, {}}); }
