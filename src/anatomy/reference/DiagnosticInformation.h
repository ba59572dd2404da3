#pragma once
// "DiagnosticInformation.ykd": the material of the structure report. Five
// sections: the report companions and the structure phrases (kept in
// volume/elements/StructureReportTables.h, where the groups' overlap query
// reads them), the headings each report tab shows, the report headings with
// their order and the report tabs. The file is loaded once per run; each
// table is replaced whole under its lock, and readers get copies.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include <Poco/BinaryReader.h>

#include "foundation/text/String.h"
#include "volume/elements/StructureReportTables.h"

struct DiagnosticEntry {
    std::int32_t id = 0;
    String title;
    // Position of the heading in the report, ascending.
    std::int32_t order = 0;
    // Not stored in the file: every heading starts shown.
    bool shown = true;
    // Kept with the heading; nothing reads it.
    std::set<std::int32_t> values;
};

struct ReportTab {
    std::int32_t id = 0;
    String caption;
    String tooltip;
    // Kept with the entry; nothing reads it.
    std::int32_t kept = 0;
    // The tab selected when the report form opens.
    bool selected = false;
};

using ReportTabHeadingTable = std::multimap<std::int32_t, std::int32_t>;
using ReportHeadingTable = std::map<std::int32_t, DiagnosticEntry>;
using ReportTabTable = std::map<std::int32_t, ReportTab>;

// The five sections as one file holds them.
struct DiagnosticInformationTables {
    ReportCompanionTable companions;
    ReportTabHeadingTable tabHeadings;
    StructurePhraseTable phrases;
    ReportHeadingTable headings;
    ReportTabTable tabs;
};

// The once-only rule of a load: its lock, held for the whole load, and the
// flag a sound load sets.
struct DiagnosticInformationOnce {
    std::mutex lock;
    bool loaded = false;
};

// Loads the file unless it has been loaded already ("File already loaded: "
// and the path). Safe from any thread: a call during a load waits for it.
// A missing file, or one that does not read soundly, leaves the flag clear,
// so a later call tries again.
void LoadDiagnosticInformation();
// The same with a once-only rule of the caller's own.
void LoadDiagnosticInformation(DiagnosticInformationOnce& once);

// The section readers, each clearing its table first.
void ReadStructurePhrases(Poco::BinaryReader& reader, StructurePhraseTable& table);
void ReadReportHeadings(Poco::BinaryReader& reader, ReportHeadingTable& table);
void ReadReportTabs(Poco::BinaryReader& reader, ReportTabTable& table);
// All five sections in file order.
void ReadDiagnosticInformation(Poco::BinaryReader& reader, DiagnosticInformationTables& tables);

// The heading, or none.
std::optional<DiagnosticEntry> FindReportHeading(std::int32_t id);
// Sets a heading's order value; false when there is no such heading.
bool SetReportHeadingOrder(std::int32_t id, std::int32_t order);
// Whether some heading has this order value.
bool HasReportHeadingOrder(std::int32_t order);
// Sets whether a heading is shown in the report; false when there is no
// such heading. Like the order, it lives for the run and is never saved.
bool SetReportHeadingShown(std::int32_t id, bool shown);
// Puts the three report tables of this file in place at once, as a load
// does (the structure phrases are the elements' own table).
void ReplaceReportTables(ReportTabHeadingTable tabHeadings, ReportHeadingTable headings, ReportTabTable tabs);
// Whether the tab shows the heading.
bool IsReportTabHeading(std::int32_t tabId, std::int32_t headingId);
// The tabs in ascending id order.
ReportTabTable CopyReportTabs();
std::optional<ReportTab> FindReportTab(std::int32_t id);
