/*
 * Holds two uid-keyed tables behind one shared mutex. A replacement swaps in a table the caller
 * has already filled, and lookups copy their result before the lock is released, so no reference
 * into a table escapes.
 */
#include "volume/elements/StructureReportTables.h"

#include <mutex>
#include <utility>

namespace {

struct Tables {
    std::mutex lock;
    StructurePhraseTable phrases;
    ReportCompanionTable companions;
};

// Never destroyed: readers may still ask while the process exits.
Tables& TheTables() {
    static Tables* const tables = new Tables();
    return *tables;
}

}  // namespace

void ReplaceStructurePhrases(StructurePhraseTable phrases) {
    Tables& tables = TheTables();
    std::lock_guard<std::mutex> hold(tables.lock);
    // The parameter now holds the old table, which is freed only after the guard has released the
    // lock.
    tables.phrases.swap(phrases);
}

void ReplaceReportCompanions(ReportCompanionTable companions) {
    Tables& tables = TheTables();
    std::lock_guard<std::mutex> hold(tables.lock);
    tables.companions.swap(companions);
}

std::optional<StructurePhrase> FindStructurePhrase(std::int32_t uid) {
    Tables& tables = TheTables();
    std::lock_guard<std::mutex> hold(tables.lock);
    const auto found = tables.phrases.find(uid);
    if (found == tables.phrases.end()) return std::nullopt;
    return found->second;
}

std::vector<std::int32_t> GetReportCompanions(std::int32_t uid) {
    Tables& tables = TheTables();
    std::lock_guard<std::mutex> hold(tables.lock);
    std::vector<std::int32_t> companions;
    // Equal keys keep their insertion order; an unknown uid gives an empty range and so an empty
    // vector.
    const auto [first, last] = tables.companions.equal_range(uid);
    for (auto it = first; it != last; ++it) companions.push_back(it->second);
    return companions;
}
