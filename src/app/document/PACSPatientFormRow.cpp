/*
 * Registers the maker of the "PACSPreviewForm" row, which gathers the patient sources first and
 * then creates the form from them.
 */
#include "app/document/PACSPatientFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "app/document/GLDocument.h"
#include "app/state/AppState.h"
#include "import/browser/PACSPatientForm.h"

namespace {

std::shared_ptr<Control> MakePACSPatientForm(const String& name, int top, int left, int width, int height) {
    PatientSources sources;
    // Without a document, the server keeps the default that PatientSources gives it.
    if (const std::shared_ptr<GLDocument> document = GetDocument()) sources.server = document->StoreServer;
    // Read once, when the form is made.
    sources.listArchive = !ArchiveDisabled;
    return PACSPatientForm::Create(name, top, left, width, height, sources);
}

}  // namespace

void InstallPACSPatientForm() { RegisterFormRowUnlessPresent("PACSPreviewForm", {MakePACSPatientForm, {}, {}}); }
