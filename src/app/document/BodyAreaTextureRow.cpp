/*
 * Supplies the table with a maker for the 3D view form; the form builds its own view and layout,
 * so nothing needs connecting here.
 */
#include "app/document/BodyAreaTextureRow.h"

#include <memory>

#include "anatomy/views/BodyAreaTextureForm.h"
#include "app/document/FormMakers.h"

namespace {

std::shared_ptr<Control> MakeBodyAreaTextureForm(const String& name, int top, int left, int width, int height) {
    return std::make_shared<BodyAreaTextureForm>(name, top, left, width, height);
}

}  // namespace

void InstallBodyAreaTextureForm() {
    RegisterFormRowUnlessPresent("BodyAreaTextureForm", {MakeBodyAreaTextureForm, {}, {}});
}
