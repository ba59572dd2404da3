/*
 * Builds the paths of the scan folder and its settings file and walks the file's elements for a
 * visitor. ForEachBodyAreaSetting loads the document on each call and filters the shared walk by
 * area.
 */
#include "volume/bodyarea/SliceThicknesses.h"

#include <tinyxml2.h>

#include "foundation/files/File.h"
#include "foundation/paths/NativePath.h"

String ScansFolder() { return WorkingDirectory + "\\Viewer\\Scans\\"; }

String SliceThicknessesPath() { return ScansFolder() + "SliceThicknesses.xml"; }

void ForEachSettingsElement(const tinyxml2::XMLDocument& document,
                            const std::function<bool(const tinyxml2::XMLElement&)>& visit) {
    const tinyxml2::XMLElement* root = document.FirstChildElement("SliceThicknesses");
    if (!root) return;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("BodyArea"); element;
         element = element->NextSiblingElement()) {
        if (!visit(*element)) return;
    }
}

void ForEachBodyAreaSetting(int area, const std::function<bool(const tinyxml2::XMLElement&)>& visit) {
    // The document lives only for this call, so visit must not keep an element's address.
    tinyxml2::XMLDocument document;
    if (document.LoadFile(ToNativePath(SliceThicknessesPath()).c_str()) != tinyxml2::XML_SUCCESS) return;
    const String areaText(area);
    ForEachSettingsElement(document, [&](const tinyxml2::XMLElement& element) {
        const char* text = element.Attribute("Area");
        // An element of another area answers true to keep the walk going.
        return String(text) != areaText || visit(element);
    });
}
