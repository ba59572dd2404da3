#pragma once
// The text the headset shows for the structures an area of interest or the
// QUV sphere met: under each report heading (ascending heading id) its
// title and one structure link a line, "<{id, name }>". Pure: it reads the
// report tables and changes nothing.
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/text/String.h"
#include "volume/elements/OverlapInfo.h"

struct OverlapReport {
    // The list without excluded entries, in report order.
    std::vector<OverlapInfo> reportOverlaps;
    // The list grouped by heading id (2147483647 without a record).
    std::map<std::int32_t, std::vector<OverlapInfo>> groups;
    String text;
};

// What a text holds when no heading of the list has a title.
inline constexpr const char* NoOverlapsText = "No objects within the current QUV tool.";

OverlapReport BuildOverlapReport(const std::vector<OverlapInfo>& overlaps);
