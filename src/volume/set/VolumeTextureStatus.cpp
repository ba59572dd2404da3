/*
 * Saves the state of a volume set as nested XML and reads it back. One status element holds the
 * selected index and a counted list of volume settings, and each setting holds a counted list of
 * transfer-function presets. The list overloads at the end join the levels: each hands the shared
 * counted-list helpers the function that writes or reads one record. Writers fill an element
 * before hooking it into its parent; readers pass the caller's cursor on to find the next record.
 */
#include "volume/set/VolumeTextureStatus.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstring>

#include "volume/set/CountedXmlList.h"

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// The attribute as a float in the C locale; fallback when it is missing or
// does not start with a number.
float FloatAttribute(const XMLElement* element, const char* name, float fallback) {
    const char* text = element->Attribute(name);
    if (!text) return fallback;
    float value = fallback;
    // Parsing stops at the first character that does not fit, so "0.5x" gives 0.5. A text without
    // a leading number, or one out of float range such as "1e99", gives the fallback.
    const auto result = std::from_chars(text, text + std::strlen(text), value);
    return result.ec == std::errc() ? value : fallback;
}

}  // namespace

bool TextureSetting::WriteXml(const TextureSetting& setting, XMLDocument& document, XMLElement* parent) {
    if (!parent) return false;
    XMLElement* element = document.NewElement("TextureSetting");
    XMLElement* presets = document.NewElement("TransferFunctionPresets");
    // The document owns the elements it makes, so leaving early needs no clean-up here.
    if (!element || !presets) return false;
    element->SetAttribute("TextureHash", setting.TextureHash.c_str());
    element->SetAttribute("Hidden", setting.Hidden ? "1" : "0");
    element->SetAttribute("ScanThreshold", String(setting.ScanThreshold).c_str());
    element->SetAttribute("ScanThresholdHigh", String(setting.ScanThresholdHigh).c_str());
    element->SetAttribute("WindowMinimum", String(setting.WindowMinimum).c_str());
    element->SetAttribute("WindowMaximum", String(setting.WindowMaximum).c_str());
    // A failed list does not stop the insertion: the parent still receives the element with what
    // was written, and only the result tells the caller.
    const bool written = WriteCountedList(setting.TransferFunctionPresets, document, presets);
    element->InsertEndChild(presets);
    parent->InsertEndChild(element);
    return written;
}

bool TextureSetting::ReadXml(TextureSetting& setting, const XMLElement* parent, const XMLElement*& cursor) {
    if (!parent) return false;
    const XMLElement* element = NextXmlRecord(parent, cursor, "TextureSetting");
    if (!element) return false;
    const char* hash = element->Attribute("TextureHash");
    setting.TextureHash = String(hash ? hash : "");
    // An integer other than 0; a text such as "true" is no integer and reads
    // as not hidden.
    setting.Hidden = String(element->Attribute("Hidden")).ToInt() != 0;
    // Missing thresholds read as 0 and 1, a missing window as 0 and 0.
    setting.ScanThreshold = FloatAttribute(element, "ScanThreshold", 0.0f);
    setting.ScanThresholdHigh = FloatAttribute(element, "ScanThresholdHigh", 1.0f);
    setting.WindowMinimum = FloatAttribute(element, "WindowMinimum", 0.0f);
    setting.WindowMaximum = FloatAttribute(element, "WindowMaximum", 0.0f);
    const XMLElement* presets = element->FirstChildElement("TransferFunctionPresets");
    // The fields above are already overwritten when this returns false, so a caller must not take
    // the setting as unchanged.
    if (!presets) return false;
    ReadCountedList(setting.TransferFunctionPresets, presets);
    return true;
}

bool VolumeTextureStatus::WriteXml(const VolumeTextureStatus& status, XMLDocument& document, XMLElement* parent) {
    if (!parent) return false;
    XMLElement* element = document.NewElement("VolumeTextureStatus");
    XMLElement* settings = document.NewElement("TextureSettings");
    if (!element || !settings) return false;
    // The index is written in unsigned form: 2 stays "2", while -1 becomes "18446744073709551615".
    element->SetAttribute("TextureIndex", String(static_cast<unsigned long long>(status.TextureIndex)).c_str());
    const bool written = WriteCountedList(status.TextureSettings, document, settings);
    element->InsertEndChild(settings);
    parent->InsertEndChild(element);
    return written;
}

bool VolumeTextureStatus::ReadXml(VolumeTextureStatus& status, const XMLElement* parent,
                                  const XMLElement*& cursor) {
    if (!parent) return false;
    const XMLElement* element = NextXmlRecord(parent, cursor, "VolumeTextureStatus");
    if (!element) return false;
    // Signed 32-bit; anything else (the unsigned form of -1 included) is 0.
    status.TextureIndex = String(element->Attribute("TextureIndex")).ToInt();
    const XMLElement* settings = element->FirstChildElement("TextureSettings");
    if (!settings) return false;
    // The list reader returns nothing, so true means that both elements were found, not that every
    // setting was read.
    ReadCountedList(status.TextureSettings, settings);
    return true;
}

bool WriteCountedList(const std::vector<TextureSetting>& settings, XMLDocument& document, XMLElement* list) {
    return WriteCountedRecords(settings, document, list, &TextureSetting::WriteXml);
}

bool WriteCountedList(const std::vector<TransferFunctionPreset>& presets, XMLDocument& document,
                      XMLElement* list) {
    return WriteCountedRecords(presets, document, list, &TransferFunction::WritePreset);
}

void ReadCountedList(std::vector<TextureSetting>& settings, const XMLElement* list) {
    // The default-made setting is what a record starts from, as the preset defaults are for the
    // presets.
    ReadCountedRecords(settings, list, TextureSetting{}, &TextureSetting::ReadXml);
}

void ReadCountedList(std::vector<TransferFunctionPreset>& presets, const XMLElement* list) {
    // What a preset that its element leaves unset reads as.
    const TransferFunctionPreset defaults{-1.0f, 0.0f, Color(255, 255, 255, 255)};
    ReadCountedRecords(presets, list, defaults, &TransferFunction::ReadPreset);
}
