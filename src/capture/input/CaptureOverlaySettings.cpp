/*
 * Converts the overlay's placement and sizes to and from a single XML element. Reading starts from
 * a copy of the caller's values and replaces just the attributes that pass their checks, so one
 * damaged attribute costs its own value and no other. Writing emits the same six attributes.
 * Neither direction opens a file or keeps state between calls.
 */
#include "capture/input/CaptureOverlaySettings.h"

#include <tinyxml2.h>

#include <charconv>
#include <limits>
#include <optional>

namespace {

// The attribute's whole text as a decimal number of the type; nothing when
// it is missing or anything else. sscanf's rules (tinyxml2's own queries)
// would read "-5" as a huge unsigned number and "12abc" as 12.
template <typename Number>
std::optional<Number> Attribute(const tinyxml2::XMLElement& element, const char* name) {
    const char* text = element.Attribute(name);
    if (!text) return std::nullopt;
    const std::string_view view(text);
    Number value{};
    // from_chars takes no leading blank or plus sign, and a minus for signed types alone, so " 12"
    // and "+12" are refused. The end check catches trailing text, and "4294967296" fails as out of
    // range for 32 bits.
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size()) return std::nullopt;
    return value;
}

void ReadSigned(const tinyxml2::XMLElement& element, const char* name, std::int32_t& value) {
    if (const auto read = Attribute<std::int32_t>(element, name)) value = *read;
}

// Sizes are non-negative, and written back as signed numbers: one beyond
// the signed range would come back negative and no longer read.
template <typename Field>
void ReadSize(const tinyxml2::XMLElement& element, const char* name, Field& value) {
    const auto read = Attribute<std::uint32_t>(element, name);
    // The limit is tested before the cast: "3000000000" fits the unsigned type but leaves the
    // field alone, while "2147483647" is still taken.
    if (read && *read <= std::uint32_t(std::numeric_limits<std::int32_t>::max())) value = Field(*read);
}

}  // namespace

CaptureOverlayReading ReadCaptureOverlaySettings(std::string_view text, const CaptureOverlaySettings& current) {
    CaptureOverlayReading reading;
    reading.settings = current;
    // Tested before parsing, so the length bounds the parser's work; a text of exactly the limit
    // still goes through.
    if (text.size() > MaxCaptureOverlaySettingsBytes) {
        reading.problem = "larger than " + String(std::uint64_t(MaxCaptureOverlaySettingsBytes)) + " bytes";
        return reading;
    }
    tinyxml2::XMLDocument document;
    // The length is passed because a string_view need not end in a null character. An empty text
    // is a parse error too.
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        reading.problem = String(document.ErrorName()) + " at line " + String(document.ErrorLineNum());
        return reading;
    }
    // Set before the element is looked up: well-formed XML without "Settings" counts as parsed and
    // hands back the current values.
    reading.parsed = true;
    const tinyxml2::XMLElement* element = document.FirstChildElement("Settings");
    if (!element) return reading;
    ReadSigned(*element, "Left", reading.settings.left);
    ReadSigned(*element, "Top", reading.settings.top);
    ReadSize(*element, "OutputWidth", reading.settings.outputWidth);
    ReadSize(*element, "OutputHeight", reading.settings.outputHeight);
    ReadSize(*element, "InputWidth", reading.settings.inputWidth);
    ReadSize(*element, "InputHeight", reading.settings.inputHeight);
    return reading;
}

String CaptureOverlaySettingsText(const CaptureOverlaySettings& settings) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* element = document.NewElement("Settings");
    element->SetAttribute("Left", settings.left);
    element->SetAttribute("Top", settings.top);
    element->SetAttribute("OutputWidth", settings.outputWidth);
    element->SetAttribute("OutputHeight", settings.outputHeight);
    element->SetAttribute("InputWidth", settings.inputWidth);
    element->SetAttribute("InputHeight", settings.inputHeight);
    document.InsertEndChild(element);
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStrSize counts the terminating null, which must not become part of the String.
    return String(std::size_t(printer.CStrSize() - 1), printer.CStr());
}
