/*
 * Builds the diagnostic form when its table row is made and connects it both ways: the report gets
 * the document's structure menu, the scene tools get callbacks that show or hide the report.
 */
#include "app/document/DiagnosticFormRow.h"

#include <memory>

#include "anatomy/scene/ReportHook.h"
#include "app/document/FormMakers.h"
#include "app/document/GLDocument.h"
#include "info/report/DiagnosticForm.h"
#include "info/report/ReportSlots.h"

namespace {

std::shared_ptr<Control> MakeDiagnosticForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<DiagnosticForm>(name, top, left, width, height);
    SetReportHooks({[](Element* structure) { return GLDocument::MakeStructureMenu(structure, nullptr); }});
    // The tools reach the form through the slot, which lives as long as
    // the document.
    SetDiagnosticReportHook({[](const std::vector<OverlapInfo>& touched) {
                                 // The slot is read at each call, so a call that finds no form
                                 // there does nothing.
                                 if (const auto report = GetDiagnosticForm()) report->ShowForElements(touched);
                             },
                             [] {
                                 if (const auto report = GetDiagnosticForm()) report->Hide();
                             }});
    return form;
}

}  // namespace

// Only the maker is registered here; the form and both hooks come when MakeFormRows calls it.
void InstallDiagnosticForm() { RegisterFormRowUnlessPresent("DiagnosticForm", {MakeDiagnosticForm, {}, {}}); }
