#include "app/document/OverlayImportFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "tools/overlay/OverlayImportForm.h"

namespace {

// The form the row made last; the drop listener loads into it.
std::weak_ptr<OverlayImportForm>& MadeForm() {
    static std::weak_ptr<OverlayImportForm> form;
    return form;
}

std::shared_ptr<Control> MakeOverlayImportForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<OverlayImportForm>(name, top, left, width, height);
    MadeForm() = form;
    return form;
}

// Runs as the render task "OverlayImportForm::FinishImportFile".
void FinishImportFile(const String& path) {
    if (const auto form = MadeForm().lock()) form->FinishImportFile(path);
}

}  // namespace

void InstallOverlayImportForm() {
    RegisterFormRowUnlessPresent("OverlayImportForm", {MakeOverlayImportForm, {}, {}, FinishImportFile});
}
