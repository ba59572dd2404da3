/*
 * Finds structures for a text in two ways: a short type-ahead list, and a full classification that
 * is sorted and written as a page. Both work on a SearchNameTable, a lower-cased copy of the
 * search index that threads share and that is made again when the index size changes. Matching is
 * plain substring search, and the caller must pass the text lower-cased, since capitals in it
 * would match nothing. MergeNeighbours drops only adjacent repeats, so it has to run after the
 * sorting.
 */
#include "info/search/SearchMatching.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "volume/elements/Element.h"

namespace {

// A row is as wide as its text and this much more; the panel this much
// more than its widest row.
constexpr int RowExtraWidth = 50;
constexpr int PanelExtraWidth = 8;
constexpr int PanelMargin = 4;
constexpr std::size_t UidTextLength = 7;

// The table and the index size it was made from are replaced together under the lock. An override,
// while set, is returned in place of the table and leaves both untouched.
struct CurrentTable {
    std::mutex lock;
    std::shared_ptr<const SearchNameTable> table;  // guarded by lock
    std::size_t indexSize = 0;                      // guarded by lock
    std::shared_ptr<const SearchNameTable> override;  // guarded by lock
};

CurrentTable& TheCurrentTable() {
    static CurrentTable current;
    return current;
}

bool Contains(const String& text, const String& part) { return text.find(part) != String::npos; }

// Step 3 of the type-ahead: a known uid first, whatever its flag.
void AddUidMatch(const String& lowerText, std::vector<Element*>& list) {
    if (!IsUidText(lowerText)) return;
    if (Element* element = Element::Find(UidOfText(lowerText))) list.push_back(element);
}

// Steps 5 to 7: no rows, or the sorted prefix rows and, below `rows`, the
// sorted partial ones after them.
std::vector<Element*> FinishTypeAhead(std::vector<Element*> list, std::vector<Element*>& partial, int rows) {
    if (list.empty() && partial.empty()) return list;
    SortByLowerName(list.begin(), list.end());
    if (list.size() < std::size_t(rows)) {
        const std::size_t first = list.size();
        list.insert(list.end(), partial.begin(), partial.end());
        SortByLowerName(list.begin() + std::ptrdiff_t(first), list.end());
    }
    return list;
}

}  // namespace

// Copies each name and searchable flag as it is now; matching then reads these copies instead of
// the elements.
SearchNameTable::SearchNameTable(const ElementManager::SearchIndex& index) {
    entries_.reserve(index.size());
    for (const auto& [name, element] : index)
        entries_.push_back({name.ToLower(), element, element->GetName().ToLower(), element->IsSearchable()});
}

// Returns shared ownership, so a caller can go on walking its table after another thread has put a
// new one in place.
std::shared_ptr<const SearchNameTable> SearchNameTable::Current() {
    CurrentTable& current = TheCurrentTable();
    {
        std::lock_guard guard(current.lock);
        if (current.override) return current.override;
    }
    ElementManager& manager = ElementManager::Get();
    const std::size_t size = manager.GetSearchIndexSize();
    {
        std::lock_guard guard(current.lock);
        // The size is the only sign of a changed index that is checked here.
        if (current.table && current.indexSize == size) return current.table;
    }
    // Made outside the lock: lower-casing a large index takes a while, and
    // two threads making it at once make the same table.
    const ElementManager::SearchIndex index = manager.GetSearchIndex();
    auto table = std::make_shared<const SearchNameTable>(index);
    std::lock_guard guard(current.lock);
    current.table = table;
    // The size of the copied index, not the one read earlier: the index may have grown in between,
    // and the stored size must belong to the stored table.
    current.indexSize = index.size();
    return table;
}

void SearchNameTable::SetOverride(std::shared_ptr<const SearchNameTable> table) {
    CurrentTable& current = TheCurrentTable();
    std::lock_guard guard(current.lock);
    current.override = std::move(table);
}

bool IsUidText(const String& lowerText) {
    // "5000123" passes; "500012" is too short and "4000123" starts with another digit. The length
    // is tested first, so the first character exists when it is read.
    return lowerText.size() == UidTextLength && lowerText[0] == '5' && lowerText.IsInteger();
}

// A text that passed IsUidText has seven digits and is at most 5999999, which fits 32 bits.
std::int32_t UidOfText(const String& lowerText) { return lowerText.ToInt(); }

// Collects names that start with the text and names that hold it further in, sorts each group by
// element name and uses the second group only to fill up a short list. A structure found by uid
// joins the first group even when it is not searchable, and is sorted along with it.
std::vector<Element*> MatchTypeAhead(const SearchNameTable& table, const String& lowerText, int rows) {
    // Rows with their sort keys: the table's lower-cased element names, so
    // that neither the walk nor the sort reads an element.
    using Row = std::pair<const String*, Element*>;
    std::vector<Row> list;
    std::vector<Row> partial;
    // Declared out here because the uid row keeps a pointer to it, which must stay valid until
    // both sorts are done.
    String uidKey;
    if (IsUidText(lowerText))
        if (Element* element = Element::Find(UidOfText(lowerText))) {
            uidKey = element->GetName().ToLower();
            list.emplace_back(&uidKey, element);
        }
    const std::size_t limit = 2 * std::size_t(std::max(rows, 0));
    for (const SearchEntry& entry : table.Entries()) {
        if (!entry.searchable) continue;
        const std::size_t at = entry.lowerName.find(lowerText);
        if (at == String::npos) continue;
        (at == 0 ? list : partial).emplace_back(&entry.lowerElementName, entry.element);
        // Only the first group ends the walk: with 25 rows the limit is 50 and the walk stops at
        // the 51st entry. Partial matches alone never stop it.
        if (list.size() > limit) break;
    }
    if (list.empty() && partial.empty()) return {};
    const auto byKey = [](const Row& a, const Row& b) { return *a.first < *b.first; };
    std::stable_sort(list.begin(), list.end(), byKey);
    // With 25 rows and 10 entries the partial matches are appended; with 25 entries they are left
    // out. Sorting only from the old end keeps them below the first group.
    if (list.size() < std::size_t(rows)) {
        const std::size_t first = list.size();
        list.insert(list.end(), partial.begin(), partial.end());
        std::stable_sort(list.begin() + std::ptrdiff_t(first), list.end(), byKey);
    }
    std::vector<Element*> elements;
    elements.reserve(list.size());
    for (const Row& row : list) elements.push_back(row.second);
    return elements;
}

// Follows the same rules as MatchTypeAhead but reads the index and the elements during the walk,
// without a table. A change to the matching or the limit has to be made in both for their results
// to agree.
std::vector<Element*> MatchTypeAheadLiteral(const ElementManager::SearchIndex& index, const String& lowerText,
                                            int rows) {
    std::vector<Element*> list;
    std::vector<Element*> partial;
    AddUidMatch(lowerText, list);
    const std::size_t limit = 2 * std::size_t(std::max(rows, 0));
    for (const auto& [name, element] : index) {
        if (!element->IsSearchable()) continue;
        const std::size_t at = name.ToLower().find(lowerText);
        if (at == 0)
            list.push_back(element);
        else if (at != String::npos)
            partial.push_back(element);
        if (list.size() > limit) break;
    }
    return FinishTypeAhead(std::move(list), partial, rows);
}

void SortByLowerName(std::vector<Element*>::iterator first, std::vector<Element*>::iterator last) {
    // Each name is read (under the registry lock) and lower-cased once, not
    // at every comparison.
    std::vector<std::pair<String, Element*>> keyed;
    keyed.reserve(std::size_t(last - first));
    for (auto it = first; it != last; ++it) keyed.emplace_back((*it)->GetName().ToLower(), *it);
    // Stable, so structures with equal names keep the order in which they were found.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, element] : keyed) *first++ = element;
}

void MergeNeighbours(std::vector<Element*>& list) {
    // Only neighbours are compared: uids 7, 7, 9, 7 become 7, 9, 7.
    list.erase(std::unique(list.begin(), list.end(),
                           [](const Element* a, const Element* b) { return a->GetUid() == b->GetUid(); }),
               list.end());
}

String MatchingAlias(const Element& element, const String& lowerText) {
    // An empty text is contained in every name, so it never yields an alias.
    if (Contains(element.GetName().ToLower(), lowerText)) return String();
    for (const String& alias : element.GetSynonyms())
        if (Contains(alias.ToLower(), lowerText)) return alias;
    return String();
}

// The width covers the whole list, also entries that are not drawn, while the height counts
// visible rows only. With lines of 20, 25 rows, 40 entries and a widest name of 200 without an
// alias, the width is 200 + 50 + 8 = 258 and the height 500 + 8 + 20 = 528, the last 20 being the
// line for the remaining count.
ListExtent MeasureList(const std::vector<Element*>& list, const String& lowerText, int rows, int lineHeight,
                       const std::function<int(const String&)>& textWidth) {
    int widest = 0;
    for (const Element* element : list) {
        int w = textWidth(element->GetName()) + RowExtraWidth;
        if (const String alias = MatchingAlias(*element, lowerText); !alias.empty())
            w += textWidth(" aka ") + textWidth(alias);
        widest = std::max(widest, w);
    }
    const std::size_t visible = std::min(std::size_t(std::max(rows, 0)), list.size());
    ListExtent extent;
    extent.width = widest + PanelExtraWidth;
    extent.height = lineHeight * int(visible) + 2 * PanelMargin;
    if (list.size() > std::size_t(std::max(rows, 0))) extent.height += lineHeight;
    return extent;
}

String MoreResultsText(std::size_t count) {
    return String("More Results, Refine Search or hit ENTER... (%Count more)")
        .ReplaceFirst("%Count", String(std::to_string(count)));
}

// Words may stand in any order. For "left rib", the name "left rib" is absolute because a word
// starts it, "upper left rib" is close because both words are found but the earliest is at 6, and
// "left lung" is partial with one word of two.
FullSearchMatches ClassifyFullSearch(const SearchNameTable& table, const String& lowerText) {
    constexpr std::size_t ClassCapacity = 4096;
    FullSearchMatches matches;
    matches.absolute.reserve(ClassCapacity);
    matches.close.reserve(ClassCapacity);
    matches.partial.reserve(ClassCapacity);
    const std::vector<String> words = lowerText.Split(' ');
    for (const SearchEntry& entry : table.Entries()) {
        if (!entry.searchable) continue;
        std::size_t found = 0;
        std::size_t first = String::npos;
        for (const String& word : words) {
            const std::size_t at = entry.lowerName.find(word);
            if (at == String::npos) continue;
            ++found;
            // npos is the largest value of its type, so the first position found replaces it.
            first = std::min(first, at);
        }
        if (found == 0) {
            // Without a single word there is nothing to miss, so the searchable entries all count
            // as close.
            if (words.empty()) matches.close.push_back(entry.element);
            continue;
        }
        if (found < words.size())
            matches.partial.push_back(entry.element);
        else
            (first == 0 ? matches.absolute : matches.close).push_back(entry.element);
    }
    return matches;
}

// Orders by name with case counting, then by smaller volume, then by address, so that two
// different structures never compare as equal. std::less is used because the built-in comparison
// gives no guaranteed order for unrelated pointers.
bool CompareMatches(const Element* a, const Element* b) {
    const String nameA = a->GetName(), nameB = b->GetName();
    if (nameA != nameB) return nameA < nameB;
    const double volumeA = a->GetVolume(), volumeB = b->GetVolume();
    if (volumeA != volumeB) return volumeA < volumeB;
    return std::less<const Element*>()(a, b);
}

void SortMatches(FullSearchMatches& matches) {
    for (std::vector<Element*>* list : {&matches.absolute, &matches.close, &matches.partial})
        std::sort(list->begin(), list->end(), CompareMatches);
}

String ResultsHeading(const String& text) { return "Your search for " + text + " returned the follow results: \n\n"; }

String ResultsPage(const String& text, const FullSearchMatches& matches) {
    String page = ResultsHeading(text);
    const std::pair<const char*, const std::vector<Element*>*> classes[] = {
        {"Absolute matches: \n", &matches.absolute},
        {"Close matches: \n", &matches.close},
        {"Partial matches: \n", &matches.partial}};
    for (const auto& [title, list] : classes) {
        // An empty class gets neither a rule nor a title; with no matches at all the page is the
        // heading alone.
        if (list->empty()) continue;
        page += "\n\n<HR>\n\n";
        page += title;
        // Each entry is a line such as "<{5000123, Femur}>" after a tab, with the uid before the
        // name.
        for (const Element* element : *list)
            page += "\t<{" + String(std::to_string(element->GetUid())) + ", " + element->GetName() + "}>\n";
    }
    return page;
}
