/*
 * Answers questions about headings and tabs by asking the reference-data tables afresh on each
 * call. Nothing is cached here, so two calls in a row may differ when another thread changes a
 * heading in between.
 */
#include "info/report/ReportTables.h"

#include "anatomy/reference/DiagnosticInformation.h"

std::optional<DiagHeader> DiagHeader::Find(std::int32_t id) {
    const std::optional<DiagnosticEntry> entry = FindReportHeading(id);
    if (!entry) return std::nullopt;
    return DiagHeader{id, entry->title};
}

bool DiagHeader::IsEnabled(std::int32_t id) {
    const std::optional<DiagnosticEntry> entry = FindReportHeading(id);
    return entry && entry->shown;
}

void DiagHeader::SetEnabled(std::int32_t id, bool enabled) { SetReportHeadingShown(id, enabled); }

std::int32_t DiagHeader::GetOrder(std::int32_t id) {
    const std::optional<DiagnosticEntry> entry = FindReportHeading(id);
    // The largest 32-bit value, so an ascending sort puts such ids last.
    return entry ? entry->order : MissingOrder;
}

void DiagHeader::SetOrder(std::int32_t id, std::int32_t order) { SetReportHeadingOrder(id, order); }

bool DiagHeader::IsOrderTaken(std::int32_t order) { return HasReportHeadingOrder(order); }

std::vector<DiagTab> DiagTab::All() {
    std::vector<DiagTab> tabs;
    // Nothing is sorted here: the tabs keep the order in which the copied table yields them.
    for (const auto& [key, tab] : CopyReportTabs()) tabs.push_back({tab.id, tab.caption, tab.tooltip, tab.selected});
    return tabs;
}

bool DiagTab::ShowsHeading(std::int32_t tabId, std::int32_t headingId) {
    return IsReportTabHeading(tabId, headingId);
}
