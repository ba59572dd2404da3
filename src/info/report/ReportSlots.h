#pragma once
// The report form's slot and the document's operation its rows call. The
// document's row maker fills both when it makes the form; until then the
// slot is empty and the rows do without the menu.
#include <functional>
#include <memory>

#include "gui/root/ControlSlot.h"

class Element;
class Menu;

// The one report form ("DiagnosticForm").
extern ControlSlot TheDiagnosticForm;

struct ReportHooks {
    // GLDocument::MakeStructureMenu for a structure; empty when none is made.
    std::function<std::shared_ptr<Menu>(Element* structure)> makeStructureMenu;
};

// Any thread.
ReportHooks GetReportHooks();
void SetReportHooks(ReportHooks hooks);
