/*
 * Converts lighting records to and from their XML element and supplies the scene's default
 * lighting. Writing turns each vector into backslash-separated text and builds the whole element
 * before linking it to its parent. Reading finds the element through a cursor, overwrites the
 * ambient values and shininess, then fills the lights in document order. WriteXml and ReadXml work
 * on the record they are called on; SetDefaults alone touches the shared CurrentLighting.
 */
#include "volume/lighting/LightingSettings.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstddef>
#include <vector>

#include "foundation/text/VectorText.h"
#include "volume/set/CountedXmlList.h"

LiveRecord<LightingSettings> CurrentLighting;

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

const char* const ElementName = "Lighting";
const char* const LightName = "Light";

String ToText(const glm::vec3& value) { return FormatVec3(value, "%x\\%y\\%z"); }

String Attribute(const XMLElement* element, const char* name) { return String(element->Attribute(name)); }

// The value of a part that String::IsNumber accepts, read by the same rules
// as that test (scanf's: leading blanks and a sign are allowed), so that a
// part the test calls a number is never read as 0.
double PartValue(const String& part) {
    std::size_t start = part.find_first_not_of(" \t\n\v\f\r");
    if (start == String::npos) return 0.0;
    // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over: " +2.5"
    // starts at index 1, moves to 2 and reads 2.5.
    if (part[start] == '+') ++start;
    double value = 0.0;
    std::from_chars(part.data() + start, part.data() + part.size(), value);
    return value;
}

// A light's "Position", "Diffuse" or "Specular": backslash-separated parts,
// of which the first three that are numbers set their own component; the
// others are 0.
glm::vec3 LightVector(const String& text) {
    glm::vec3 vector(0.0f);
    const std::vector<String> parts = text.Split('\\');
    // The part's index is also the component's index, so an unusable part does not shift the later
    // ones: "10\x\-5" gives (10, 0, -5), and a fourth part is ignored.
    for (std::size_t i = 0; i < parts.size() && i < 3; ++i)
        if (parts[i].IsNumber()) vector[int(i)] = float(PartValue(parts[i]));
    return vector;
}

bool WriteLight(const LightingSettings::Light& light, XMLDocument& document, XMLElement* parent) {
    XMLElement* element = document.NewElement(LightName);
    if (!element) return false;
    element->SetAttribute("Enabled", light.Enabled ? "1" : "0");
    element->SetAttribute("Position", ToText(light.Position).c_str());
    element->SetAttribute("Diffuse", ToText(light.Diffuse).c_str());
    element->SetAttribute("Specular", ToText(light.Specular).c_str());
    element->SetAttribute("DiffuseContribution", String(light.DiffuseContribution).c_str());
    element->SetAttribute("SpecularContribution", String(light.SpecularContribution).c_str());
    parent->InsertEndChild(element);
    return true;
}

void ReadLight(LightingSettings::Light& light, const XMLElement* element) {
    // Empty or unparsable text is 0 and so disables the light.
    light.Enabled = Attribute(element, "Enabled").ToInt() != 0;
    light.Position = LightVector(Attribute(element, "Position"));
    light.Diffuse = LightVector(Attribute(element, "Diffuse"));
    light.Specular = LightVector(Attribute(element, "Specular"));
    light.DiffuseContribution = Attribute(element, "DiffuseContribution").ToFloat();
    light.SpecularContribution = Attribute(element, "SpecularContribution").ToFloat();
}

}  // namespace

// These values differ from the member initialisers: a plain LightingSettings has its lights at the
// origin, ambient contribution 0.5 and shininess 32, so the two are not interchangeable.
LightingSettings LightingSettings::SceneDefaults() {
    LightingSettings lighting;
    // The eight indices cover each combination of signs once. For i = 5 (binary 101) bits 0 and 2
    // are set, which gives the position (-500, 500, -500).
    for (int i = 0; i < LightCount; ++i) {
        Light& light = lighting.Lights[std::size_t(i)];
        light.Enabled = true;
        // Light i sits at the corner whose x, y and z are negative where bits
        // 0, 1 and 2 of i are set.
        light.Position = glm::vec3(i & 1 ? -500.0f : 500.0f, i & 2 ? -500.0f : 500.0f, i & 4 ? -500.0f : 500.0f);
        light.Diffuse = glm::vec3(1.0f);
        light.Specular = glm::vec3(1.0f);
        light.DiffuseContribution = 0.05f;
        light.SpecularContribution = 0.05f;
    }
    lighting.LightingAmbient = glm::vec3(1.0f);
    lighting.LightingAmbientContribution = 0.75f;
    lighting.LightingShininess = 20.0f;
    return lighting;
}

void LightingSettings::SetDefaults() { CurrentLighting.Set(SceneDefaults()); }

bool LightingSettings::WriteXml(XMLDocument& document, XMLElement* parent) const {
    if (!parent) return false;
    XMLElement* element = document.NewElement(ElementName);
    if (!element) return false;
    element->SetAttribute("Version", "1");
    element->SetAttribute("LightingAmbient", ToText(LightingAmbient).c_str());
    element->SetAttribute("LightingAmbientContribution", String(LightingAmbientContribution).c_str());
    element->SetAttribute("LightingShininess", String(LightingShininess).c_str());
    // A "Light" element carries no index, so its place in the sequence is what ties it to an entry
    // of Lights; the order must match the one ReadXml fills.
    for (const Light& light : Lights)
        if (!WriteLight(light, document, element)) return false;
    // Linked in last, so a light that could not be made leaves the parent without a half-filled
    // element. The document owns the unlinked element and frees it.
    parent->InsertEndChild(element);
    return true;
}

bool LightingSettings::ReadXml(const XMLElement* parent, const XMLElement*& cursor) {
    if (!parent) return false;
    const XMLElement* previous = cursor;
    const XMLElement* element = NextXmlRecord(parent, cursor, ElementName);
    if (!element) {
        // A failed search leaves the caller's cursor where it was.
        cursor = previous;
        return false;
    }
    // The text is parsed as four components and the fourth is dropped.
    LightingAmbient = glm::vec3(StringToVec4(Attribute(element, "LightingAmbient")));
    LightingAmbientContribution = Attribute(element, "LightingAmbientContribution").ToFloat();
    LightingShininess = Attribute(element, "LightingShininess").ToFloat();
    const XMLElement* lightCursor = nullptr;
    for (Light& light : Lights) {
        const XMLElement* lightElement = NextXmlRecord(element, lightCursor, LightName);
        // With three "Light" elements, lights 0 to 2 are replaced and 3 to 7 stay as they were;
        // the read still succeeds. Elements beyond the eighth are not read.
        if (!lightElement) break;
        ReadLight(light, lightElement);
    }
    return true;
}
