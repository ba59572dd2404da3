#pragma once
// The saved state of a volume set that a presentation carries: the selected
// index and, per volume (known by its content hash), its hidden flag,
// thresholds, window and transfer-function presets. Its XML form lives in
// the presentation-settings documents:
//
//   <VolumeTextureStatus TextureIndex="<unsigned 64-bit>">
//     <TextureSettings Count="n">
//       <TextureSetting TextureHash Hidden ScanThreshold ScanThresholdHigh
//                       WindowMinimum WindowMaximum>   (floats as "%f")
//         <TransferFunctionPresets Count="m"> <Preset .../> ... </...>
//
// Readers take a cursor, the last element read (null before the first call):
// the first call reads the first child of the record's name, each further
// call the next sibling element.
#include <cstdint>
#include <vector>

#include "foundation/text/String.h"
#include "volume/transfer/TransferFunction.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

struct TextureSetting {
    String TextureHash;
    bool Hidden = false;
    float ScanThreshold = 0.0f;
    float ScanThresholdHigh = 1.0f;
    float WindowMinimum = 0.0f;
    float WindowMaximum = 0.0f;
    std::vector<TransferFunctionPreset> TransferFunctionPresets;

    bool operator==(const TextureSetting&) const = default;

    [[nodiscard]] static bool WriteXml(const TextureSetting& setting, tinyxml2::XMLDocument& document,
                                       tinyxml2::XMLElement* parent);
    // Missing or malformed attributes keep the defaults above; a missing
    // "TransferFunctionPresets" child gives false with what was read kept.
    [[nodiscard]] static bool ReadXml(TextureSetting& setting, const tinyxml2::XMLElement* parent,
                                      const tinyxml2::XMLElement*& cursor);
};

struct VolumeTextureStatus {
    std::int64_t TextureIndex = 0;
    std::vector<TextureSetting> TextureSettings;

    bool operator==(const VolumeTextureStatus&) const = default;

    // The index is written unsigned: -1 (nothing selected) becomes
    // 18446744073709551615, which reads back as 0.
    [[nodiscard]] static bool WriteXml(const VolumeTextureStatus& status, tinyxml2::XMLDocument& document,
                                       tinyxml2::XMLElement* parent);
    // Appends the settings read to the status's list.
    [[nodiscard]] static bool ReadXml(VolumeTextureStatus& status, const tinyxml2::XMLElement* parent,
                                      const tinyxml2::XMLElement*& cursor);
};

// A list element's "Count" and one record element per record. False when a
// record could not be written.
[[nodiscard]] bool WriteCountedList(const std::vector<TextureSetting>& settings, tinyxml2::XMLDocument& document,
                                    tinyxml2::XMLElement* list);
[[nodiscard]] bool WriteCountedList(const std::vector<TransferFunctionPreset>& presets,
                                    tinyxml2::XMLDocument& document, tinyxml2::XMLElement* list);
// Reads up to "Count" records of the list element, each starting from the
// reader's defaults, and appends each whatever its reader returned. The
// count comes from the document: reading stops at the last child element,
// so a forged count appends no more records than are present.
void ReadCountedList(std::vector<TextureSetting>& settings, const tinyxml2::XMLElement* list);
void ReadCountedList(std::vector<TransferFunctionPreset>& presets, const tinyxml2::XMLElement* list);
