/*
 * Saves and loads one presentation setting as an XML element. Title and hot key are attributes of
 * that element; the view settings, lighting, volume status and element statuses are children, each
 * written and read by its own type's code. Load therefore depends on the names and nesting that
 * Save produces.
 */
#include "volume/presentation/PresentationSetting.h"

#include <tinyxml2.h>

#include "volume/set/CountedXmlList.h"

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

const char* const ElementName = "PresentationSetting";
const char* const StatusesName = "ElementStatuses";

}  // namespace

bool PresentationSetting::Save(const PresentationSetting& setting, XMLDocument& document, XMLElement* parent) {
    if (!parent) return false;
    XMLElement* element = document.NewElement(ElementName);
    XMLElement* statuses = document.NewElement(StatusesName);
    // Checked before anything is linked, so this failure leaves the parent as it was.
    if (!element || !statuses) return false;
    element->SetAttribute("Version", "1");
    element->SetAttribute("Title", setting.Title.c_str());
    element->SetAttribute("Hotkey", String(setting.Hotkey).c_str());
    parent->InsertEndChild(element);
    const bool settings = setting.Settings.WriteXml(document, element);
    const bool lighting = setting.Lighting.WriteXml(document, element);
    const bool status = VolumeTextureStatus::WriteXml(setting.VolumeStatus, document, element);
    element->InsertEndChild(statuses);
    const bool elements = WriteCountedList(setting.ElementStatuses, document, statuses);
    // The results are combined only here, so one failed part does not keep the later ones from
    // being written. On false the parent already holds the incomplete element.
    return settings && lighting && status && elements;
}

bool PresentationSetting::Load(PresentationSetting& setting, const XMLElement* parent, const XMLElement*& cursor) {
    if (!parent) return false;
    const XMLElement* element = NextXmlRecord(parent, cursor, ElementName);
    if (!element) return false;
    setting.Title = String(element->Attribute("Title"));
    setting.Hotkey = String(element->Attribute("Hotkey")).ToInt();
    // Each part from its own child, found afresh; a part whose child is
    // missing keeps its values.
    const XMLElement* settingsCursor = nullptr;
    static_cast<void>(setting.Settings.ReadXml(element, settingsCursor));
    const XMLElement* lightingCursor = nullptr;
    static_cast<void>(setting.Lighting.ReadXml(element, lightingCursor));
    const XMLElement* statusCursor = nullptr;
    static_cast<void>(VolumeTextureStatus::ReadXml(setting.VolumeStatus, element, statusCursor));
    // Statuses are appended, so a setting that already holds some keeps them in front of the
    // loaded ones.
    ReadCountedList(setting.ElementStatuses, element->FirstChildElement(StatusesName));
    return true;
}
