// The visibility list: which elements are shown on which side, as the
// scene documents keep it.
//   <VisibilityList> <Object UID="n" ShowLeft="true" ShowRight="false"/> ... </VisibilityList>
#include <tinyxml2.h>

#include <cstring>

#include "volume/elements/Element.h"
#include "volume/elements/ElementTable.h"

namespace {

// "true" or "1"; anything else, a missing attribute included, is false.
bool ReadSide(const tinyxml2::XMLElement& object, const char* name) {
    const char* value = object.Attribute(name);
    return value && (std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0);
}

void SaveVisibilityList(tinyxml2::XMLElement& parent) {
    tinyxml2::XMLDocument& document = *parent.GetDocument();
    tinyxml2::XMLElement* list = document.NewElement("VisibilityList");
    parent.InsertEndChild(list);
    // A copy of the registry: walking it unlocked would race with elements
    // entered meanwhile.
    for (Element* element : elementtable::Elements()) {
        const bool left = element->shownLeft;
        const bool right = element->shownRight;
        if (!left && !right) continue;
        tinyxml2::XMLElement* object = document.NewElement("Object");
        object->SetAttribute("UID", element->GetUid());
        object->SetAttribute("ShowLeft", left ? "true" : "false");
        object->SetAttribute("ShowRight", right ? "true" : "false");
        list->InsertEndChild(object);
    }
}

bool LoadVisibilityList(const tinyxml2::XMLElement& parent) {
    const tinyxml2::XMLElement* list = parent.FirstChildElement("VisibilityList");
    if (!list) return false;
    std::int32_t uid = 0;
    for (const tinyxml2::XMLElement* object = list->FirstChildElement("Object"); object;
         object = object->NextSiblingElement("Object")) {
        // A missing (or unreadable) uid repeats the previous object's.
        object->QueryIntAttribute("UID", &uid);
        Element::VisibilityChange change{.emit = true};
        if (ReadSide(*object, "ShowLeft")) change.left = true;
        if (ReadSide(*object, "ShowRight")) change.right = true;
        Element::SetVisible(Element::FindOrCreate(uid), change);
    }
    return true;
}

}  // namespace

bool Element::SerializeVisibilityList(bool save, tinyxml2::XMLElement* parent) {
    if (!parent) return false;
    if (save) {
        SaveVisibilityList(*parent);
        return true;
    }
    return LoadVisibilityList(*parent);
}
