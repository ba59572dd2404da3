#pragma once
// The body areas' scan folder and its settings file, "SliceThicknesses.xml":
// below the root "SliceThicknesses", one element per body area, its "Area"
// attribute naming the area. Both body-area volume kinds read it: the DICOM
// series takes its window and thresholds from the element's "Texture" child,
// the bitmap slices their spacing from the element's own attributes. The
// walk is written once here so that both readers match elements alike.
#include <functional>

#include "foundation/text/String.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}

// WorkingDirectory + "\Viewer\Scans\": every body area's scan series lies
// below it, one folder per area number.
String ScansFolder();

// ScansFolder() + "SliceThicknesses.xml".
String SliceThicknessesPath();

// Calls visit with each element of the settings file that matches the area,
// in document order, until visit answers false. The walk starts at the
// root's first "BodyArea" child and takes that element and every sibling
// element after it, whatever its name. An element matches when its "Area"
// text (empty when absent) equals the area's decimal text: "03" is not area
// 3. A missing or malformed file, or one without the root or a "BodyArea"
// child, visits nothing.
void ForEachBodyAreaSetting(int area, const std::function<bool(const tinyxml2::XMLElement&)>& visit);

// Calls visit with each element of the walk in a loaded document, whatever
// its area, in document order, until visit answers false.
void ForEachSettingsElement(const tinyxml2::XMLDocument& document,
                            const std::function<bool(const tinyxml2::XMLElement&)>& visit);
