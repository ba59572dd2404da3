/*
 * Filters, sorts and de-duplicates lists of touched structures, words their entries and groups
 * them into ordered sections. Sorting and grouping first copy what they need from the heading
 * table into keys and then compare the keys alone, so a heading changed on another thread in
 * mid-sort cannot make the comparisons contradict each other. Grouping keeps the items of a
 * heading in the order they arrive, so a list has to be sorted beforehand for its sections to be
 * sorted.
 */
#include "info/report/ReportLists.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>

#include "info/report/ReportTables.h"
#include "volume/elements/Element.h"

namespace {

// What places a heading among the sections, read once.
struct HeadingKey {
    bool present = false;
    bool enabled = false;
    std::int32_t order = DiagHeader::MissingOrder;
    String name;
    std::int32_t id = 0;
};

// An id that is not in the table keeps the defaults, with present false, which places it after the
// headings that are.
HeadingKey KeyOfHeading(std::int32_t id) {
    HeadingKey key;
    key.id = id;
    if (const std::optional<DiagHeader> heading = DiagHeader::Find(id)) {
        key.present = true;
        key.name = heading->name;
        key.enabled = DiagHeader::IsEnabled(id);
        key.order = DiagHeader::GetOrder(id);
    }
    return key;
}

bool HeadingKeyLess(const HeadingKey& a, const HeadingKey& b) {
    // A present heading precedes a missing one. Two missing ones are not less either way, which
    // makes them equivalent; GroupByHeading relies on this to merge them.
    if (!a.present || !b.present) return a.present && !b.present;
    if (a.enabled != b.enabled) return a.enabled;
    if (a.order != b.order) return a.order < b.order;
    if (a.name != b.name) return a.name < b.name;
    // The id settles the last tie, so two different present headings are never equivalent and
    // never share a section.
    return a.id < b.id;
}

// What places an item in a list, read once.
struct ItemKey {
    // False sorts before true, so these defaults put an item without a record behind those that
    // have one.
    bool noRecord = true;
    bool disabled = true;
    std::int32_t order = DiagHeader::MissingOrder;
    String text;

    bool operator<(const ItemKey& other) const {
        return std::tie(noRecord, disabled, order, text) <
               std::tie(other.noRecord, other.disabled, other.order, other.text);
    }
};

ItemKey KeyOfItem(const OverlapInfo& item) {
    ItemKey key;
    if (!item.phrase) return key;
    key.noRecord = false;
    key.disabled = !DiagHeader::IsEnabled(item.phrase->headingId);
    key.order = DiagHeader::GetOrder(item.phrase->headingId);
    // Lower case makes the order ignore case: "Aorta" and "aorta" get equal text.
    key.text = LowerCaseBytes(item.phrase->phrase);
    return key;
}

// Records are kept by structure uid.
bool SameRecord(const OverlapInfo& a, const OverlapInfo& b) {
    // Two items without a record count as the same whatever their structures, so RemoveDuplicates
    // keeps the first of them.
    if (!a.phrase || !b.phrase) return !a.phrase && !b.phrase;
    if (a.element && b.element && a.element->GetUid() == b.element->GetUid()) return true;
    return a.phrase->phrase == b.phrase->phrase;
}

}  // namespace

String LowerCaseBytes(const String& text) {
    String lower = text;
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Reads the table for both ids at each call; GroupByHeading compares stored keys instead.
bool DiagHeaderKeyLess(std::int32_t a, std::int32_t b) { return HeadingKeyLess(KeyOfHeading(a), KeyOfHeading(b)); }

void DiagnosticReportLists::RemoveExcluded(std::vector<OverlapInfo>& items) {
    // An item without a record cannot be marked excluded and stays.
    std::erase_if(items, [](const OverlapInfo& item) { return item.phrase && item.phrase->excluded; });
}

bool DiagnosticReportLists::CompareItems(const OverlapInfo& x, const OverlapInfo& y) {
    return KeyOfItem(x) < KeyOfItem(y);
}

void DiagnosticReportLists::SortElements(std::vector<OverlapInfo>& items) {
    std::vector<ItemKey> keys;
    keys.reserve(items.size());
    for (const OverlapInfo& item : items) keys.push_back(KeyOfItem(item));
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Sorts indices so that keys and items stay matched: texts c, a, b with all else equal give
    // the order 1, 2, 0. The sort is not stable, so items with equal keys may change places.
    std::sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<OverlapInfo> sorted;
    sorted.reserve(items.size());
    // Each index occurs once, so no item is read after it was moved.
    for (const std::size_t index : order) sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

void DiagnosticReportLists::RemoveDuplicates(std::vector<OverlapInfo>& items) {
    std::vector<OverlapInfo> kept;
    for (OverlapInfo& item : items) {
        // Compared with the kept items alone, so the first occurrence wins and the order holds.
        // Given uid 1 "x", uid 1 "y" and uid 2 "y", the second is dropped and the third stays, as
        // it matches neither the uid nor the phrase of the first.
        const bool seen =
            std::any_of(kept.begin(), kept.end(), [&item](const OverlapInfo& k) { return SameRecord(k, item); });
        if (!seen) kept.push_back(std::move(item));
    }
    items = std::move(kept);
}

String DiagnosticReportLists::MakeLinkText(const OverlapInfo& item) {
    if (!item.element) return String();
    String text;
    if (!item.phrase || item.phrase->phrase.empty()) {
        text = item.element->GetName();
    } else {
        text = item.phrase->phrase;
        // Sides 1 and 2 name a side; with another value the phrase is used as it stands.
        if (item.sides == 1) text = text.ReplaceAll(SidePlaceholder, "left");
        if (item.sides == 2) text = text.ReplaceAll(SidePlaceholder, "right");
    }
    // Raises the first letter, wherever it is, and stops: "(left lobe)" becomes "(Left lobe)".
    for (char& c : text)
        if (std::isalpha(static_cast<unsigned char>(c))) {
            c = char(std::toupper(static_cast<unsigned char>(c)));
            break;
        }
    return text;
}

std::int32_t DiagnosticReportLists::HeadingOf(const OverlapInfo& item) {
    return item.phrase ? item.phrase->headingId : ReportSection::MissingHeading;
}

std::vector<ReportSection> DiagnosticReportLists::GroupByHeading(const std::vector<OverlapInfo>& items) {
    std::map<std::int32_t, std::vector<OverlapInfo>> byId;
    for (const OverlapInfo& item : items) byId[HeadingOf(item)].push_back(item);

    std::vector<std::pair<HeadingKey, std::vector<OverlapInfo>>> keyed;
    for (auto& [id, list] : byId) keyed.emplace_back(KeyOfHeading(id), std::move(list));
    // The map hands over ids in ascending order and a stable sort keeps that order among missing
    // headings, so their merged section takes the lowest id.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return HeadingKeyLess(a.first, b.first); });

    // Ids without a heading are equivalent keys: they share one section.
    std::vector<ReportSection> sections;
    // Points into keyed, which no longer changes size; moving a list out leaves its key intact.
    const HeadingKey* previous = nullptr;
    for (auto& [key, list] : keyed) {
        // Neither key being less means equivalent. If ids 7 and 9 both lack a heading, the items
        // of 9 are appended to the section of 7.
        if (previous && !HeadingKeyLess(*previous, key) && !HeadingKeyLess(key, *previous)) {
            auto& into = sections.back().items;
            into.insert(into.end(), list.begin(), list.end());
            continue;
        }
        sections.push_back({key.id, std::move(list)});
        previous = &key;
    }
    return sections;
}
