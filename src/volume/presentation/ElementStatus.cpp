/*
 * Converts element statuses to XML children of a list element and back. Save and Load each handle
 * one record, and the two list functions pass them to the counted-record helpers. Loading moves
 * through the parent's children with a cursor that the caller keeps between calls.
 */
#include "volume/presentation/ElementStatus.h"

#include <tinyxml2.h>

#include "foundation/text/String.h"
#include "volume/set/CountedXmlList.h"

namespace {

const char* const ElementName = "Element";

// tinyxml2 returns null for an absent attribute, and that null goes straight to String's
// constructor.
String Attribute(const tinyxml2::XMLElement* element, const char* name) {
    return String(element->Attribute(name));
}

}  // namespace

bool ElementStatus::Save(const ElementStatus& status, tinyxml2::XMLDocument& document,
                         tinyxml2::XMLElement* parent) {
    if (!parent) return false;
    tinyxml2::XMLElement* element = document.NewElement(ElementName);
    if (!element) return false;
    element->SetAttribute("ElementUID", String(status.ElementUID).c_str());
    // Flags are written as digits because Load parses them as integers, where any nonzero value
    // counts as true.
    element->SetAttribute("ShowLeft", status.ShowLeft ? "1" : "0");
    element->SetAttribute("ShowRight", status.ShowRight ? "1" : "0");
    element->SetAttribute("RenderColor", status.RenderColor.ToHex().c_str());
    // Linked last, so the parent only ever receives an element with all its attributes.
    parent->InsertEndChild(element);
    return true;
}

bool ElementStatus::Load(ElementStatus& status, const tinyxml2::XMLElement* parent,
                         const tinyxml2::XMLElement*& cursor) {
    if (!parent) return false;
    const tinyxml2::XMLElement* element = NextXmlRecord(parent, cursor, ElementName);
    if (!element) return false;
    status.ElementUID = Attribute(element, "ElementUID").ToInt();
    status.ShowLeft = Attribute(element, "ShowLeft").ToInt() != 0;
    status.ShowRight = Attribute(element, "ShowRight").ToInt() != 0;
    // Only the first six characters count: FF8000CC is read as FF8000.
    status.RenderColor = Color::FromHex(Attribute(element, "RenderColor").Substring(0, 6));
    return true;
}

bool WriteCountedList(const std::vector<ElementStatus>& statuses, tinyxml2::XMLDocument& document,
                      tinyxml2::XMLElement* list) {
    return WriteCountedRecords(statuses, document, list, &ElementStatus::Save);
}

void ReadCountedList(std::vector<ElementStatus>& statuses, const tinyxml2::XMLElement* list) {
    // Every field is set by a successful load, so each record starts afresh
    // with the default white colour.
    ReadCountedRecords(statuses, list, ElementStatus{}, &ElementStatus::Load);
}
