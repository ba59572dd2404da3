#pragma once
// The tree's part of the information documents: which nodes are expanded,
//   <HierarchyItems> <Item HUID="20"/> <Item HUID="27"/> </HierarchyItems>
// "HUID" is written and read as a signed int; node uids are positive, so
// the text is that of the unsigned value. Pure: no tree, no state.
#include <cstdint>
#include <unordered_set>

namespace tinyxml2 {
class XMLElement;
}  // namespace tinyxml2

// Appends "HierarchyItems" with one "Item" per uid to the element.
void WriteExpandedItems(tinyxml2::XMLElement& element, const std::unordered_set<std::int32_t>& uids);

// The uids of the element's "HierarchyItems" (an "Item" without a readable
// "HUID" counts as 0); false, with nothing read, when it has none.
bool ReadExpandedItems(const tinyxml2::XMLElement& element, std::unordered_set<std::int32_t>& uids);
