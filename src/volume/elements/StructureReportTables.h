#pragma once
// The two tables of the structure report that the groups' overlap query
// reads: the phrase written for each structure and the structures reported
// together with it. The diagnostic-information loader replaces each table
// whole under its lock; readers get copies.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "foundation/text/String.h"

struct StructurePhrase {
    // Kept with the entry; nothing reads it.
    std::int32_t kept = 0;
    // The report heading the phrase stands under.
    std::int32_t headingId = 0;
    // May hold "%LeftRightUpDownSideways", which the report replaces with a
    // direction word.
    String phrase;
    // The structure is left out of the report; an entry starts excluded.
    bool excluded = true;
};

using StructurePhraseTable = std::map<std::int32_t, StructurePhrase>;
using ReportCompanionTable = std::multimap<std::int32_t, std::int32_t>;

void ReplaceStructurePhrases(StructurePhraseTable phrases);
void ReplaceReportCompanions(ReportCompanionTable companions);

// The phrase of a structure; none when it has no phrase. Enters nothing.
std::optional<StructurePhrase> FindStructurePhrase(std::int32_t uid);

// The structures reported with a structure, in file order.
std::vector<std::int32_t> GetReportCompanions(std::int32_t uid);
