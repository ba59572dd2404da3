#pragma once
// A presentation setting: a named view preset that the user recalls with a
// hot key. It holds the view settings, the lighting, the state of the scans
// set and the display state of the reference scene's elements, and is saved
// in the presets document as
//
//   <PresentationSetting Version="1" Title="..." Hotkey="<decimal>">
//     <Settings .../> <Lighting .../> <VolumeTextureStatus .../>
//     <ElementStatuses Count="n"> <Element .../> ... </ElementStatuses>
//
// The records belong to the anatomy scene, but everything they hold lives
// in this area or below, so they live here too.
#include <cstdint>
#include <vector>

#include "foundation/text/String.h"
#include "gl/view/CurrentDrawSettings.h"
#include "volume/lighting/LightingSettings.h"
#include "volume/presentation/ElementStatus.h"
#include "volume/set/VolumeTextureStatus.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

struct PresentationSetting {
    String Title;
    std::int32_t Hotkey = 0;
    CurrentDrawSettings Settings;  // the constructor's values
    LightingSettings Lighting;     // the constructor's values
    VolumeTextureStatus VolumeStatus;
    std::vector<ElementStatus> ElementStatuses;

    // Appends one "PresentationSetting" element to the parent; false when
    // there is no parent or a part could not be written.
    [[nodiscard]] static bool Save(const PresentationSetting& setting, tinyxml2::XMLDocument& document,
                                   tinyxml2::XMLElement* parent);
    // Reads the next "PresentationSetting" element (cursor as in
    // CountedXmlList.h) into the record: title, hot key, and each part from
    // its child; a missing child leaves that part as it was. False, the
    // record unchanged, when there is no further element.
    [[nodiscard]] static bool Load(PresentationSetting& setting, const tinyxml2::XMLElement* parent,
                                   const tinyxml2::XMLElement*& cursor);
};
