#include "volume/bodyarea/ScanSettings.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "foundation/logging/Log.h"
#include "volume/bodyarea/SliceThicknesses.h"

namespace {

// What a value must satisfy beyond being a finite number.
enum class Bound { Any, Positive, NotNegative };

void Refuse(const String& file, const char* attribute, const char* text, const char* reason) {
    Log("Scan settings " + file + ": " + attribute + " \"" + String(text ? text : "") + "\" refused (" + reason +
        ")");
}

// The number a value's text starts with, as scanf reads it (leading blanks
// and a "+" allowed, the text after the number ignored) but always in the C
// locale: tinyxml2's own reading follows the process locale, where a
// library's switch to a German one would stop "0.5" at the ".".
template <class T>
std::from_chars_result ReadNumber(const char* text, T& value) {
    const char* end = text + std::strlen(text);
    while (text != end && (*text == ' ' || (*text >= '\t' && *text <= '\r'))) ++text;
    if (text != end && *text == '+' && text + 1 != end && text[1] != '-') ++text;
    return std::from_chars(text, end, value);
}

// Enough digits that the number reads back as the same float or double, in
// the C locale (tinyxml2 writes floats with 8 digits, one short).
String NumberText(float value) { return String::Format("%.9g", double(value)); }
String NumberText(double value) { return String::Format("%.17g", value); }

// The attribute's value when present, parsing and within its bound; logged
// and absent when it is present and refused.
template <class T>
std::optional<T> Checked(const tinyxml2::XMLElement& element, const char* attribute, Bound bound,
                         const String& file) {
    const char* text = element.Attribute(attribute);
    if (!text) return std::nullopt;
    T value{};
    const std::errc parsed = ReadNumber(text, value).ec;
    if (parsed == std::errc::result_out_of_range) {
        Refuse(file, attribute, text, "out of range");
        return std::nullopt;
    }
    if (parsed != std::errc()) {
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
        if (s.sliceThickness) element->SetAttribute("SliceThickness", NumberText(*s.sliceThickness).c_str());
        if (s.scaleX) element->SetAttribute("ScaleX", NumberText(*s.scaleX).c_str());
        if (s.scaleY) element->SetAttribute("ScaleY", NumberText(*s.scaleY).c_str());
        if (!s.hasTexture) continue;
        tinyxml2::XMLElement* texture = document.NewElement("Texture");
        element->InsertEndChild(texture);
        if (s.windowCenter) texture->SetAttribute("WindowCenter", NumberText(*s.windowCenter).c_str());
        if (s.windowWidth) texture->SetAttribute("WindowWidth", NumberText(*s.windowWidth).c_str());
        if (s.scanThreshold) texture->SetAttribute("ScanThreshold", NumberText(*s.scanThreshold).c_str());
        if (s.scanThresholdHigh) texture->SetAttribute("ScanThresholdHigh", NumberText(*s.scanThresholdHigh).c_str());
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return printer.CStr();
}
