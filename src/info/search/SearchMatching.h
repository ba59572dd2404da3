#pragma once
// The search box's matching, without a window: the type-ahead list of a
// text over the element search index, its panel size, and the full search's
// three classes of matches and their page. The search names are lower-cased
// once into a SearchNameTable, not at every keystroke.
//
// The index is filled when the reference data loads and only grows, so the
// process's table is made again only when the index's size changed. A
// table never changes once made; the type-ahead on the main thread and a
// full search on its thread share it. Element fields are read through their
// own getters.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "anatomy/reference/ElementManager.h"
#include "foundation/text/String.h"

class Element;

// One entry of the search index with its name lower-cased, in index order,
// and what the matching reads of its element: the element's lower-cased
// name (the sort key) and its searchable flag. An element's record changes
// only when the element table is read again, which adds to the index, so
// the table is made again then.
struct SearchEntry {
    String lowerName;
    Element* element = nullptr;
    String lowerElementName;
    bool searchable = true;
};

class SearchNameTable {
public:
    SearchNameTable() = default;
    // The entries of the index, each name lower-cased.
    explicit SearchNameTable(const ElementManager::SearchIndex& index);
    const std::vector<SearchEntry>& Entries() const { return entries_; }

    // The table of the process's index, made again when the index grew
    // since the last call. Any thread; the table never changes once made.
    static std::shared_ptr<const SearchNameTable> Current();
    // While set, Current gives this table instead; empty goes back to the
    // process's index. For tests with an index of their own.
    static void SetOverride(std::shared_ptr<const SearchNameTable> table);

private:
    std::vector<SearchEntry> entries_;
};

// A text taken as a uid: exactly 7 characters beginning with '5'. The uid is
// the number its leading digits form.
bool IsUidText(const String& lowerText);
std::int32_t UidOfText(const String& lowerText);

// The type-ahead list of a lower-cased text for a panel of `rows` rows:
// a known uid first, then the searchable entries whose name begins with the
// text until the list holds more than twice the rows, sorted by lower-cased
// element name; below `rows` elements every entry containing the text
// elsewhere follows, sorted the same way. Empty when nothing matched.
// Neighbouring rows of one element are not merged yet (see MergeNeighbours).
std::vector<Element*> MatchTypeAhead(const SearchNameTable& table, const String& lowerText, int rows);
// The same list from the index itself, lower-casing every name it passes:
// the benchmark's baseline and the tests' reference.
std::vector<Element*> MatchTypeAheadLiteral(const ElementManager::SearchIndex& index, const String& lowerText,
                                            int rows);

// Sorts by the lower-cased element name (byte order), keeping the order of
// equal names.
void SortByLowerName(std::vector<Element*>::iterator first, std::vector<Element*>::iterator last);

// Removes every row whose element is that of the row before it.
void MergeNeighbours(std::vector<Element*>& list);

// The first alias of the element whose lower-cased form contains the text,
// when the lower-cased name does not; empty otherwise.
String MatchingAlias(const Element& element, const String& lowerText);

// The drop-down panel's size in GUI units.
struct ListExtent {
    int width = 0;
    int height = 0;
};
// Each row is its name's width + 50 (and " aka " + the alias it shows);
// the panel is the widest row + 8 wide, and min(rows, count) lines + 2 x 4
// high, one line more for the "more" line.
ListExtent MeasureList(const std::vector<Element*>& list, const String& lowerText, int rows, int lineHeight,
                       const std::function<int(const String&)>& textWidth);

// The "more" line for `count` rows beyond the visible ones.
String MoreResultsText(std::size_t count);

// The full search's classes, in index walk order until sorted.
struct FullSearchMatches {
    std::vector<Element*> absolute;
    std::vector<Element*> close;
    std::vector<Element*> partial;
};
// Splits the lower-cased text at every blank and files each searchable
// entry: all words found, one of them at the start: absolute; all found
// elsewhere: close; some found: partial.
FullSearchMatches ClassifyFullSearch(const SearchNameTable& table, const String& lowerText);
// By trimmed name, then volume (smaller first), then address.
bool CompareMatches(const Element* a, const Element* b);
void SortMatches(FullSearchMatches& matches);
// "Your search for " + text + " returned the follow results: \n\n".
String ResultsHeading(const String& text);
// The heading, then each non-empty class under a rule with its title and
// one element link per line.
String ResultsPage(const String& text, const FullSearchMatches& matches);
