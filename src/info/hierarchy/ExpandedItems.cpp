/*
 * Turns a set of node uids into child elements of an XML element and back; the set is unordered,
 * so the items come in no fixed order.
 */
#include "info/hierarchy/ExpandedItems.h"

#include <tinyxml2.h>

void WriteExpandedItems(tinyxml2::XMLElement& element, const std::unordered_set<std::int32_t>& uids) {
    tinyxml2::XMLElement* items = element.InsertNewChildElement("HierarchyItems");
    for (std::int32_t uid : uids) items->InsertNewChildElement("Item")->SetAttribute("HUID", uid);
}

// Adds to the set without clearing it; repeated uids collapse into one.
bool ReadExpandedItems(const tinyxml2::XMLElement& element, std::unordered_set<std::int32_t>& uids) {
    const tinyxml2::XMLElement* items = element.FirstChildElement("HierarchyItems");
    if (!items) return false;
    for (const tinyxml2::XMLElement* item = items->FirstChildElement("Item"); item;
         item = item->NextSiblingElement("Item"))
        uids.insert(item->IntAttribute("HUID", 0));
    return true;
}
