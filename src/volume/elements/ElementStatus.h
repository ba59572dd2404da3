#pragma once
// The display state of one element of the reference scene as presets keep it
// (Element::CollectStatuses and ApplyStatuses), and its XML record, which the
// presentation component writes and reads (volume/presentation/ElementStatus.cpp):
//
//   <Element ElementUID="<decimal>" ShowLeft="1|0" ShowRight="1|0"
//            RenderColor="RRGGBBAA"/>
//
// Records stand as the children of a counted list element ("Count").
#include <cstdint>

#include "foundation/text/Color.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

struct ElementStatus {
    std::int32_t ElementUID = 0;
    bool ShowLeft = false;
    bool ShowRight = false;
    Color RenderColor;  // opaque white

    bool operator==(const ElementStatus&) const = default;

    // Appends one "Element" child to the parent; false, writing nothing,
    // when there is no parent or the document makes no element.
    [[nodiscard]] static bool Save(const ElementStatus& status, tinyxml2::XMLDocument& document,
                                   tinyxml2::XMLElement* parent);
    // Reads the next "Element" record (cursor as in volume/set/CountedXmlList.h) into
    // every field: a missing or malformed number is 0 (false), and the colour
    // is read from its first six digits only, so it always comes back
    // opaque (transparent black when the attribute is missing). False, the
    // record unchanged, when there is no further element.
    [[nodiscard]] static bool Load(ElementStatus& status, const tinyxml2::XMLElement* parent,
                                   const tinyxml2::XMLElement*& cursor);
};
