#include "volume/bodyarea/ScanSettings.h"

#include <tinyxml2.h>

#include <cmath>
#include <type_traits>

#include "foundation/logging/Log.h"
#include "volume/bodyarea/SliceThicknesses.h"

namespace {

// What a value must satisfy beyond being a finite number.
enum class Bound { Any, Positive, NotNegative };

void Refuse(const String& file, const char* attribute, const char* text, const char* reason) {
    Log("Scan settings " + file + ": " + attribute + " \"" + String(text ? text : "") + "\" refused (" + reason +
        ")");
}

// The attribute's value when present, parsing and within its bound; logged
// and absent when it is present and refused.
template <class T>
std::optional<T> Checked(const tinyxml2::XMLElement& element, const char* attribute, Bound bound,
                         const String& file) {
    const char* text = element.Attribute(attribute);
    if (!text) return std::nullopt;
    T value{};
    tinyxml2::XMLError parsed;
    if constexpr (std::is_same_v<T, float>)
        parsed = element.QueryFloatAttribute(attribute, &value);
    else
        parsed = element.QueryDoubleAttribute(attribute, &value);
    if (parsed != tinyxml2::XML_SUCCESS) {
        Refuse(file, attribute, text, "not a number");
        return std::nullopt;
    }
    if (!std::isfinite(value)) {
        Refuse(file, attribute, text, "not a finite number");
        return std::nullopt;
    }
    if (bound == Bound::Positive && !(value > 0)) {
        Refuse(file, attribute, text, "not above 0");
        return std::nullopt;
    }
    if (bound == Bound::NotNegative && value < 0) {
        Refuse(file, attribute, text, "negative");
        return std::nullopt;
    }
    return value;
}

}  // namespace

BodyAreaScanSettings ReadBodyAreaScanSettings(const tinyxml2::XMLElement& element, const String& file) {
    BodyAreaScanSettings s;
    const char* area = element.Attribute("Area");
    s.area = area ? area : "";
    s.sliceThickness = Checked<double>(element, "SliceThickness", Bound::Positive, file);
    s.scaleX = Checked<double>(element, "ScaleX", Bound::Positive, file);
    s.scaleY = Checked<double>(element, "ScaleY", Bound::Positive, file);
    const tinyxml2::XMLElement* texture = element.FirstChildElement("Texture");
    s.hasTexture = texture != nullptr;
    if (!texture) return s;
    s.windowCenter = Checked<float>(*texture, "WindowCenter", Bound::Any, file);
    s.windowWidth = Checked<float>(*texture, "WindowWidth", Bound::NotNegative, file);
    s.scanThreshold = Checked<float>(*texture, "ScanThreshold", Bound::NotNegative, file);
    s.scanThresholdHigh = Checked<float>(*texture, "ScanThresholdHigh", Bound::NotNegative, file);
    // Which of two inverted thresholds is wrong cannot be told: neither is
    // taken.
    if (s.scanThreshold && s.scanThresholdHigh && *s.scanThreshold > *s.scanThresholdHigh) {
        Refuse(file, "ScanThreshold", texture->Attribute("ScanThreshold"), "above ScanThresholdHigh");
        Refuse(file, "ScanThresholdHigh", texture->Attribute("ScanThresholdHigh"), "below ScanThreshold");
        s.scanThreshold.reset();
        s.scanThresholdHigh.reset();
    }
    return s;
}

std::vector<BodyAreaScanSettings> ParseScanSettings(const std::string& text, const String& file) {
    tinyxml2::XMLDocument document;
    std::vector<BodyAreaScanSettings> settings;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return settings;
    ForEachSettingsElement(document, [&](const tinyxml2::XMLElement& element) {
        settings.push_back(ReadBodyAreaScanSettings(element, file));
        return true;
    });
    return settings;
}

std::string WriteScanSettings(const std::vector<BodyAreaScanSettings>& settings) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("SliceThicknesses");
    document.InsertEndChild(root);
    for (const BodyAreaScanSettings& s : settings) {
        tinyxml2::XMLElement* element = document.NewElement("BodyArea");
        root->InsertEndChild(element);
        element->SetAttribute("Area", s.area.c_str());
        if (s.sliceThickness) element->SetAttribute("SliceThickness", *s.sliceThickness);
        if (s.scaleX) element->SetAttribute("ScaleX", *s.scaleX);
        if (s.scaleY) element->SetAttribute("ScaleY", *s.scaleY);
        if (!s.hasTexture) continue;
        tinyxml2::XMLElement* texture = document.NewElement("Texture");
        element->InsertEndChild(texture);
        if (s.windowCenter) texture->SetAttribute("WindowCenter", *s.windowCenter);
        if (s.windowWidth) texture->SetAttribute("WindowWidth", *s.windowWidth);
        if (s.scanThreshold) texture->SetAttribute("ScanThreshold", *s.scanThreshold);
        if (s.scanThresholdHigh) texture->SetAttribute("ScanThresholdHigh", *s.scanThresholdHigh);
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return printer.CStr();
}
