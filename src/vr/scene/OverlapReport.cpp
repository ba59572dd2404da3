/*
 * Filters and sorts a copy of the overlaps, groups it by heading, then writes the titles and links
 * into one text. Sorting sets the order inside a group, and the map's keys set the order of the
 * groups. If nothing was written, a fixed sentence stands in for the text.
 */
#include "vr/scene/OverlapReport.h"

#include <optional>
#include <string>

#include "info/report/ReportLists.h"
#include "info/report/ReportTables.h"
#include "volume/elements/Element.h"

namespace {

void AppendLink(const OverlapInfo& item, String& text) {
    const String name = DiagnosticReportLists::MakeLinkText(item).Trim();
    // An item without a name or element gets no line but stays in its group.
    if (name.empty() || !item.element) return;
    text += "<{" + std::to_string(item.element->GetUid()) + ", " + name + " " + "}>" + "\n";
}

// A sides value of 3 combines 1 and 2, and such an item is written as two links, one for each
// side.
bool NamesBothSides(const OverlapInfo& item) {
    return item.sides == 3 && item.phrase &&
           item.phrase->phrase.find(DiagnosticReportLists::SidePlaceholder) != std::string::npos;
}

}  // namespace

OverlapReport BuildOverlapReport(const std::vector<OverlapInfo>& overlaps) {
    OverlapReport report;
    report.reportOverlaps = overlaps;
    DiagnosticReportLists::RemoveExcluded(report.reportOverlaps);
    DiagnosticReportLists::SortElements(report.reportOverlaps);
    for (const OverlapInfo& item : report.reportOverlaps)
        report.groups[DiagnosticReportLists::HeadingOf(item)].push_back(item);

    for (auto& [headingId, items] : report.groups) {
        // Duplicates go per heading only, so reportOverlaps still holds them.
        DiagnosticReportLists::RemoveDuplicates(items);
        DiagnosticReportLists::SortElements(items);
        const std::optional<DiagHeader> heading = DiagHeader::Find(headingId);
        // Items under an unknown heading stay grouped but add no text.
        if (!heading) continue;
        report.text += heading->name.Trim() + "\n";
        for (const OverlapInfo& item : items) {
            if (NamesBothSides(item)) {
                OverlapInfo side = item;
                side.sides = 1;
                AppendLink(side, report.text);
                side.sides = 2;
                AppendLink(side, report.text);
            } else {
                AppendLink(item, report.text);
            }
        }
        report.text += "\n";
    }
    if (report.text.empty()) report.text = String(NoOverlapsText);
    return report;
}
