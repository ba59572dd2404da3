/*
 * Builds the symmetry form from its row's name and bounds; the maker sets no hooks or pointer
 * handlers, so construction is all it does.
 */
#include "app/document/SymmetryFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "tools/symmetry/SymmetryForm.h"

namespace {

std::shared_ptr<Control> MakeSymmetryForm(const String& name, int top, int left, int width, int height) {
    return std::make_shared<SymmetryForm>(name, top, left, width, height);
}

}  // namespace

void InstallSymmetryForm() { RegisterFormRowUnlessPresent("SymmetryForm", {MakeSymmetryForm, {}, {}}); }
