/*
 * Loads the structure report's reference tables once per run and serves them to the report. The
 * section readers fill a local set of five tables, and Publish then hands two of them to the
 * element side and three to the shared Tables object here. Lookups and edits of those three run
 * inside With on that one object, so they exclude one another. The edits to a heading's order and
 * visibility change the table in memory, and a later ReplaceReportTables discards them.
 */
#include "anatomy/reference/DiagnosticInformation.h"

#include <algorithm>
#include <utility>

#include "anatomy/reference/ReferenceDataFile.h"
#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "anatomy/reference/ReferenceRecords.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/LockedTable.h"

namespace {

// The tables of this file that live here; the other two are the elements'.
struct Tables {
    // Maps a tab id to a heading id, with a separate entry for each heading of the tab.
    ReportTabHeadingTable tabHeadings;
    ReportHeadingTable headings;
    ReportTabTable tabs;
};

// Tables is both the tag that selects the shared object and the type stored in it.
LockedTable<Tables>& ReportTables() { return ProcessTable<Tables, Tables>(); }

// Empties read by moving its tables out, so it must not be used for its contents afterwards.
void Publish(DiagnosticInformationTables& read) {
    ReplaceReportCompanions(std::move(read.companions));
    ReplaceStructurePhrases(std::move(read.phrases));
    ReplaceReportTables(std::move(read.tabHeadings), std::move(read.headings), std::move(read.tabs));
}

}  // namespace

void ReadStructurePhrases(Poco::BinaryReader& reader, StructurePhraseTable& table) {
    table.clear();
    ReadSection(reader, [&] {
        std::int32_t key = 0;
        StructurePhrase entry;
        ReadInt32(reader, key);
        ReadInt32(reader, entry.kept);
        ReadInt32(reader, entry.headingId);
        ReadReferenceText(reader, entry.phrase);
        ReadBool(reader, entry.excluded);
        // A repeated key is ignored, so the first phrase stored under it stays.
        table.emplace(key, std::move(entry));
    });
}

void ReadReportHeadings(Poco::BinaryReader& reader, ReportHeadingTable& table) {
    table.clear();
    ReadSection(reader, [&] {
        // The key is stored apart from entry.id. FindReportHeading and the setters search by this
        // key, not by the id inside the entry.
        std::int32_t key = 0;
        DiagnosticEntry entry;
        ReadInt32(reader, key);
        ReadInt32(reader, entry.id);
        ReadReferenceText(reader, entry.title);
        ReadInt32(reader, entry.order);
        ReadIntSet(reader, entry.values);
        table.emplace(key, std::move(entry));
    });
}

void ReadReportTabs(Poco::BinaryReader& reader, ReportTabTable& table) {
    table.clear();
    ReadSection(reader, [&] {
        // As with the headings, the key read here is what FindReportTab looks up; entry.id is a
        // separate stored number.
        std::int32_t key = 0;
        ReportTab entry;
        ReadInt32(reader, key);
        ReadInt32(reader, entry.id);
        ReadReferenceText(reader, entry.caption);
        ReadReferenceText(reader, entry.tooltip);
        ReadInt32(reader, entry.kept);
        ReadBool(reader, entry.selected);
        table.emplace(key, std::move(entry));
    });
}

void ReadDiagnosticInformation(Poco::BinaryReader& reader, DiagnosticInformationTables& tables) {
    // The sections follow one another in a single stream, so reading one out of turn would take
    // its count from another section's bytes.
    ReadIntPairs(reader, tables.companions);
    ReadIntPairs(reader, tables.tabHeadings);
    ReadStructurePhrases(reader, tables.phrases);
    ReadReportHeadings(reader, tables.headings);
    ReadReportTabs(reader, tables.tabs);
}

void LoadDiagnosticInformation(DiagnosticInformationOnce& once) {
    // Holding the lock across both the check and the load keeps two callers from each finding the
    // flag clear and loading twice.
    std::lock_guard<std::mutex> hold(once.lock);
    const String path = DiagnosticInformationPath();
    DiagnosticInformationTables read;
    LoadReferenceFile(
        path, {DiagnosticInformationPassPhrase(), DiagnosticInformationSalt()},
        [&](Poco::BinaryReader& reader) { ReadDiagnosticInformation(reader, read); },
        [&] {
            // The flag is set after the tables are in place, so a load that never gets this far
            // can be repeated.
            Publish(read);
            once.loaded = true;
        },
        [&] {
            // True lets the load go ahead; once the flag is set, the call is logged and refused.
            if (!once.loaded) return true;
            Log("File already loaded: " + path);
            return false;
        });
}

void LoadDiagnosticInformation() {
    // Never deleted, so a thread still loading while the program exits does not meet a destroyed
    // mutex.
    static DiagnosticInformationOnce* const once = new DiagnosticInformationOnce();
    LoadDiagnosticInformation(*once);
}

std::optional<DiagnosticEntry> FindReportHeading(std::int32_t id) {
    return ReportTables().With([&](Tables& tables) -> std::optional<DiagnosticEntry> {
        const auto found = tables.headings.find(id);
        if (found == tables.headings.end()) return std::nullopt;
        return found->second;
    });
}

bool SetReportHeadingOrder(std::int32_t id, std::int32_t order) {
    return ReportTables().With([&](Tables& tables) -> bool {
        const auto found = tables.headings.find(id);
        if (found == tables.headings.end()) return false;
        // The order is a plain value, not the map's key, so it can be changed in place. Nothing
        // here stops two headings from sharing a value; HasReportHeadingOrder lets a caller look
        // first.
        found->second.order = order;
        return true;
    });
}

bool HasReportHeadingOrder(std::int32_t order) {
    return ReportTables().With([&](Tables& tables) -> bool {
        // The map is sorted by key, not by order, so this has to walk the headings.
        return std::any_of(tables.headings.begin(), tables.headings.end(),
                           [order](const auto& entry) { return entry.second.order == order; });
    });
}

bool SetReportHeadingShown(std::int32_t id, bool shown) {
    return ReportTables().With([&](Tables& tables) -> bool {
        const auto found = tables.headings.find(id);
        if (found == tables.headings.end()) return false;
        found->second.shown = shown;
        return true;
    });
}

void ReplaceReportTables(ReportTabHeadingTable tabHeadings, ReportHeadingTable headings, ReportTabTable tabs) {
    // The braces fill Tables by position, so the arguments must follow its member order.
    ReportTables().Replace({std::move(tabHeadings), std::move(headings), std::move(tabs)});
}

bool IsReportTabHeading(std::int32_t tabId, std::int32_t headingId) {
    return ReportTables().With([&](Tables& tables) -> bool {
        // With the pairs (2, 10), (2, 14) and (3, 10), tab 2 yields the first two, so heading 14
        // is found and heading 11 is not. An unknown tab gives an empty range and false.
        const auto [first, last] = tables.tabHeadings.equal_range(tabId);
        return std::any_of(first, last, [headingId](const auto& entry) { return entry.second == headingId; });
    });
}

ReportTabTable CopyReportTabs() {
    return ReportTables().With([](const Tables& tables) { return tables.tabs; });
}

std::optional<ReportTab> FindReportTab(std::int32_t id) {
    return ReportTables().With([&](Tables& tables) -> std::optional<ReportTab> {
        const auto found = tables.tabs.find(id);
        if (found == tables.tabs.end()) return std::nullopt;
        return found->second;
    });
}
