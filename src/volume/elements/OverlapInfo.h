#pragma once
// One answer of an overlap query: which sides of the plane a structure was
// touched on (0 not touched, 1 only where the plane value is <= 0, 2 only
// where it is >= 0, 3 both, or touched when the structure has no sides),
// the structure and its report phrase (none when it has none). The phrase
// is a copy: the diagnostic-information loader may replace the phrase table
// while a tool still holds its answers.
#include <cstdint>
#include <optional>

#include "volume/elements/StructureReportTables.h"

class Element;

struct OverlapInfo {
    std::int32_t sides = 0;
    Element* element = nullptr;
    std::optional<StructurePhrase> phrase;
};
