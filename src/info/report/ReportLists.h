#pragma once
// The report's list operations on the structures a region touched, free of
// any form so that the VR report uses them too. A list item is an
// OverlapInfo: its phrase is the structure's diagnostic record (none when
// the structure has none); records are kept by structure uid, so two items
// of one structure share a record.
//
// The item ordering is a strict weak ordering by a key taken once per item
// before sorting: items with a record first, then those whose heading is
// enabled, then by heading order, then by the lower-cased text. Inside one
// heading that is the order by text; items without a record come last.
// The key is read from the heading table once, so a heading changed on
// another thread during a sort cannot break the ordering.
#include <cstdint>
#include <vector>

#include "foundation/text/String.h"
#include "volume/elements/OverlapInfo.h"

// One section of the report: a heading id and its items in list order.
// The id MissingHeading collects the items without a record.
struct ReportSection {
    static constexpr std::int32_t MissingHeading = 2147483647;

    std::int32_t headingId = MissingHeading;
    std::vector<OverlapInfo> items;
};

// Whether heading a goes before heading b: ids with a heading first (two
// without are equivalent and share a section), enabled before disabled,
// then by order, equal orders by name, equal names by id.
bool DiagHeaderKeyLess(std::int32_t a, std::int32_t b);

struct DiagnosticReportLists {
    // The placeholder a record text may hold, replaced by the side's word.
    static constexpr const char* SidePlaceholder = "%LeftRightUpDownSideways";

    // Drops the items whose record is excluded; the rest keep their order,
    // items without a record among them.
    static void RemoveExcluded(std::vector<OverlapInfo>& items);
    // The item ordering above: whether x goes before y.
    static bool CompareItems(const OverlapInfo& x, const OverlapInfo& y);
    // Sorts by the item ordering, each item's key read once (not stable).
    static void SortElements(std::vector<OverlapInfo>& items);
    // Keeps the first of every run of items with the same record, the same
    // record text, or no record at all.
    static void RemoveDuplicates(std::vector<OverlapInfo>& items);
    // The entry text: empty without a structure; the trimmed name without a
    // record or with an empty record text; else the record text with the
    // placeholder replaced by "left" (side 1) or "right" (side 2). The first
    // letter, wherever it stands, is upper-cased.
    static String MakeLinkText(const OverlapInfo& item);
    // The items grouped by heading id, sections in DiagHeaderKeyLess order.
    static std::vector<ReportSection> GroupByHeading(const std::vector<OverlapInfo>& items);
    // The section key of an item: its record's heading id, or MissingHeading.
    static std::int32_t HeadingOf(const OverlapInfo& item);
};

// The byte-wise lower-case copy the ordering compares (C locale, bytes
// above 127 unchanged).
String LowerCaseBytes(const String& text);
