#pragma once
// The structure report's door for the scene tools: the tools sit beside
// the info area, which makes the report form, so the document lends them
// the form's two operations when it makes it. Without a report form both
// do nothing.
#include <functional>
#include <vector>

#include "volume/elements/OverlapInfo.h"

struct DiagnosticReportHook {
    // Rebuilds the report from the structures a tool's region touched and
    // shows it. Any thread.
    std::function<void(const std::vector<OverlapInfo>& touched)> showForElements;
    // Hides the report. Any thread.
    std::function<void()> hide;
};

// Any thread; empty members remove them.
void SetDiagnosticReportHook(DiagnosticReportHook hook);
// Call the hook outside its lock; nothing without one.
void ShowDiagnosticReport(const std::vector<OverlapInfo>& touched);
void HideDiagnosticReport();
